#include <QToolButton>

#include "mornel_app_test.h"

namespace mornel {
namespace {

using ShellTest = views_testing::MornelAppTest;

TEST_F(ShellTest, Starts) {
  start();
  EXPECT_TRUE(window().isVisible());
  auto* theme = find<QToolButton>("themeButton");
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(theme->toolTip(), "Switch to light");
}

}  // namespace
}  // namespace mornel
