#include "host/input/xtest_input_device.h"

#include <gtest/gtest.h>

#include <thread>

#include "host/input/input_injector.h"
#include "host/input/input_records.h"
#include "host/input/test_input_window.h"
#include "host/screen/test_display.h"

namespace qvn::input {
namespace {

// A private display with one focused window over the whole screen that
// reports the keys and buttons it receives. The injector returns only after
// the server has sent its events, so a short wait shows that none follow.
class XTestInjectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        display_ = screen::TestDisplay::Start(1024, 768);
        ASSERT_TRUE(display_) << "Xvfb did not start";
        window_ = std::make_unique<TestInputWindow>(*display_);
        injector_ = InputInjector::OpenDisplay(HostRunMode::Application, display_->Name().c_str());
        ASSERT_TRUE(injector_);
    }

    std::unique_ptr<screen::TestDisplay> display_;
    std::unique_ptr<TestInputWindow> window_;
    std::unique_ptr<InputInjector> injector_;
};

TEST_F(XTestInjectionTest, PointerMoveLandsOnThePixel) {
    injector_->InjectRecords(Records({{1, 512, 384}}));
    const TestInputWindow::Point pointer = window_->PointerPosition();
    EXPECT_EQ(pointer.x, 512);
    EXPECT_EQ(pointer.y, 384);
}

TEST_F(XTestInjectionTest, KeyPressReachesTheWindowAndReleaseHeldInputLetsGo) {
    injector_->InjectRecords(Records({{128, 'A', 0}}));
    const TestInputWindow::Event press = window_->NextEvent();
    EXPECT_EQ(press.type, XCB_KEY_PRESS);
    injector_->ReleaseHeldInput();
    const TestInputWindow::Event release = window_->NextEvent();
    EXPECT_EQ(release.type, XCB_KEY_RELEASE);
    EXPECT_EQ(release.detail, press.detail);
}

TEST_F(XTestInjectionTest, ControlF12LeavesNoKeyDown) {
    injector_->InjectRecords(Records({{130, 3, 0}}));
    EXPECT_TRUE(window_->NoKeyDown());
    EXPECT_EQ(window_->NextEvent().type, XCB_KEY_PRESS);
}

TEST_F(XTestInjectionTest, DoubleClickActionCompletesOrRepeatsTheClick) {
    injector_->InjectRecords(Records({{1, 100, 100}, {2, 0, 0}, {4, 0, 0}, {130, 255, 0}}));
    EXPECT_EQ(window_->CountButtonPresses(), 2);

    injector_->InjectRecords(Records({{2, 0, 0}, {4, 0, 0}}));
    std::this_thread::sleep_for(InputInjector::kDoubleClickTime);
    injector_->InjectRecords(Records({{130, 255, 0}}));
    EXPECT_EQ(window_->CountButtonPresses(), 3);
}

// A display manager restarts its X server at a log-off; the console's input
// must reach the new one.
TEST_F(XTestInjectionTest, InputReachesARestartedDisplay) {
    window_.reset();
    ASSERT_TRUE(display_->RestartServer());
    window_ = std::make_unique<TestInputWindow>(*display_);
    injector_->InjectRecords(Records({{1, 512, 384}, {128, 'A', 0}}));
    EXPECT_EQ(window_->NextEvent().type, XCB_KEY_PRESS);
    const TestInputWindow::Point pointer = window_->PointerPosition();
    EXPECT_EQ(pointer.x, 512);
    EXPECT_EQ(pointer.y, 384);
}

}  // namespace
}  // namespace qvn::input
