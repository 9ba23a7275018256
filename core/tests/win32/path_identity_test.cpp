/*
 * Checks that pathIdentity folds case, beyond ASCII too, so that spellings of one Windows path
 * compare equal while different files stay apart.
 */
#include "platform/path_identity.h"

#include <gtest/gtest.h>

namespace mornel {
namespace {

TEST(PathIdentityTest, NamesThatWindowsTreatsAsOneFileShareTheirIdentity) {
  EXPECT_EQ(pathIdentity("C:\\Photos\\A.JPG"), pathIdentity("c:\\photos\\a.jpg"));
  EXPECT_EQ(pathIdentity(reinterpret_cast<const char*>(u8"C:\\Фото\\ÄÖ.png")),
            reinterpret_cast<const char*>(u8"c:\\фото\\äö.png"));
  EXPECT_NE(pathIdentity("C:\\a.jpg"), pathIdentity("C:\\b.jpg"));
  EXPECT_EQ(pathIdentity(""), "");
}

}  // namespace
}  // namespace mornel
