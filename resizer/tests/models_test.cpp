#include "logic/models.h"

#include <gtest/gtest.h>

namespace photo_scaler {
namespace {

TEST(ResizeModeTest, PersistedNamesFollowTheScreenOrder) {
  std::vector<std::string_view> names;
  for (ResizeMode mode : kResizeModes) names.push_back(resizeModeName(mode));
  EXPECT_EQ(names, (std::vector<std::string_view>{"width", "height", "fit", "percent"}));
}

}  // namespace
}  // namespace photo_scaler
