#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  // Never a window on the developer's desktop, and never a sound device.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
