// Test support: one QApplication on Qt's offscreen platform for every test of
// the executable, made before the first test runs.
#include <gtest/gtest.h>
#include <QApplication>
#include <memory>

namespace {

class OffscreenApplication : public testing::Environment {
  public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "admin_ui_test";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { application_.reset(); }

  private:
    std::unique_ptr<QApplication> application_;
};

const testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new OffscreenApplication);

}  // namespace
