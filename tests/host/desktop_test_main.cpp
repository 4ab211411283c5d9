#include <gtest/gtest.h>

#include <QApplication>

namespace {

// The window tests need a QApplication; gtest_main supplies main(), so a global test
// environment makes the application before the first test runs.
class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Tests never play sound or open windows on the developer's desktop, however they run.
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[14] = "desktop_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace
