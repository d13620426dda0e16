#include "host/input/xtest_input_device.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <thread>
#include <vector>

#include "host/input/input_injector.h"
#include "host/input/input_records.h"
#include "host/screen/test_display.h"

namespace qvn::input {
namespace {

using screen::XReply;

// A private display with one focused window over the whole screen that
// reports the keys and buttons it receives.
class XTestInjectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        display_ = screen::TestDisplay::Start(1024, 768);
        ASSERT_TRUE(display_) << "Xvfb did not start";
        xcb_connection_t* connection = display_->Connection();
        window_ = xcb_generate_id(connection);
        const uint32_t values[] = {1, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                          XCB_EVENT_MASK_BUTTON_PRESS |
                                          XCB_EVENT_MASK_BUTTON_RELEASE};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window_, display_->Root(), 0, 0, 1024,
                          768, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_map_window(connection, window_);
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
        display_->Sync();
        injector_ = InputInjector::OpenDisplay(HostRunMode::Application, display_->Name().c_str());
        ASSERT_TRUE(injector_);
    }

    // The next key or button event of the window, type and detail; 0 when
    // none comes in time. The injector returns only after the server has
    // sent its events, so a short wait is enough to see that none follow.
    std::pair<uint8_t, uint8_t> NextEvent(int wait_ms = 1000) {
        xcb_connection_t* connection = display_->Connection();
        for (int waited = 0; waited <= wait_ms; waited += 10) {
            while (XReply<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
                const uint8_t type = event->response_type & 0x7F;
                if (type >= XCB_KEY_PRESS && type <= XCB_BUTTON_RELEASE) {
                    return {type, reinterpret_cast<xcb_key_press_event_t*>(event.get())->detail};
                }
            }
            pollfd ready{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&ready, 1, 10);
        }
        return {0, 0};
    }

    int CountButtonPresses() {
        int presses = 0;
        for (auto event = NextEvent(200); event.first != 0; event = NextEvent(200)) {
            presses += event.first == XCB_BUTTON_PRESS;
        }
        return presses;
    }

    std::unique_ptr<screen::TestDisplay> display_;
    xcb_window_t window_ = 0;
    std::unique_ptr<InputInjector> injector_;
};

TEST_F(XTestInjectionTest, PointerMoveLandsOnThePixel) {
    injector_->InjectRecords(Records({{1, 512, 384}}));
    XReply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(
        display_->Connection(), xcb_query_pointer(display_->Connection(), display_->Root()),
        nullptr));
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->root_x, 512);
    EXPECT_EQ(pointer->root_y, 384);
}

TEST_F(XTestInjectionTest, KeyPressReachesTheWindowAndReleaseHeldInputLetsGo) {
    injector_->InjectRecords(Records({{128, 'A', 0}}));
    const auto press = NextEvent();
    EXPECT_EQ(press.first, XCB_KEY_PRESS);
    injector_->ReleaseHeldInput();
    const auto release = NextEvent();
    EXPECT_EQ(release.first, XCB_KEY_RELEASE);
    EXPECT_EQ(release.second, press.second);
}

TEST_F(XTestInjectionTest, ControlF12LeavesNoKeyDown) {
    injector_->InjectRecords(Records({{130, 3, 0}}));
    XReply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(
        display_->Connection(), xcb_query_keymap(display_->Connection()), nullptr));
    ASSERT_TRUE(keymap);
    for (uint8_t keys : keymap->keys) {
        EXPECT_EQ(keys, 0);
    }
    EXPECT_EQ(NextEvent().first, XCB_KEY_PRESS);
}

TEST_F(XTestInjectionTest, DoubleClickActionCompletesOrRepeatsTheClick) {
    injector_->InjectRecords(Records({{1, 100, 100}, {2, 0, 0}, {4, 0, 0}, {130, 255, 0}}));
    EXPECT_EQ(CountButtonPresses(), 2);

    injector_->InjectRecords(Records({{2, 0, 0}, {4, 0, 0}}));
    std::this_thread::sleep_for(InputInjector::kDoubleClickTime);
    injector_->InjectRecords(Records({{130, 255, 0}}));
    EXPECT_EQ(CountButtonPresses(), 3);
}

}  // namespace
}  // namespace qvn::input
