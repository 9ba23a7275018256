// The main of every widget-test executable: one QApplication for all tests.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  // ctest sets the offscreen platform; a direct run (and test discovery at build time) gets it too
  // unless the caller asks for another, e.g. xcb to watch the tests.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Widget tests drive no service of the desktop they run on (its file manager, say); those that
  // need one start a bus of their own.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
