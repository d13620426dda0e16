// For tests: an X client window over the whole screen of a test display that
// holds the keyboard focus and reports the keys and buttons it receives, and
// the server's view of which keys are down.
//
//   qvn::input::TestInputWindow window(*display);
//   EXPECT_EQ(window.NextEvent().type, XCB_KEY_PRESS);
#pragma once

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>

#include "host/screen/test_display.h"

namespace qvn::input {

class TestInputWindow {
  public:
    struct Event {
        uint8_t type = 0;    // XCB_KEY_PRESS .. XCB_BUTTON_RELEASE; 0 for none
        uint8_t detail = 0;  // keycode or button
    };

    explicit TestInputWindow(screen::TestDisplay& display) : display_(display) {
        xcb_connection_t* connection = display.Connection();
        window_ = xcb_generate_id(connection);
        const uint32_t values[] = {1, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                          XCB_EVENT_MASK_BUTTON_PRESS |
                                          XCB_EVENT_MASK_BUTTON_RELEASE};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window_, display.Root(), 0, 0,
                          static_cast<uint16_t>(display.Width()),
                          static_cast<uint16_t>(display.Height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                          values);
        xcb_map_window(connection, window_);
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
        display.Sync();
    }

    // The window's next key or button event; type 0 when none comes within
    // the wait.
    Event NextEvent(int wait_ms = 1000) {
        xcb_connection_t* connection = display_.Connection();
        for (int waited = 0; waited <= wait_ms; waited += 10) {
            while (screen::XReply<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
                const uint8_t type = event->response_type & 0x7F;
                if (type >= XCB_KEY_PRESS && type <= XCB_BUTTON_RELEASE) {
                    return {type, reinterpret_cast<xcb_key_press_event_t*>(event.get())->detail};
                }
            }
            pollfd ready{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&ready, 1, 10);
        }
        return {};
    }

    // Button presses among the events until none follows within 200 ms.
    int CountButtonPresses() {
        int presses = 0;
        for (Event event = NextEvent(200); event.type != 0; event = NextEvent(200)) {
            presses += event.type == XCB_BUTTON_PRESS;
        }
        return presses;
    }

    // True when the server holds no key down.
    bool NoKeyDown() {
        xcb_connection_t* connection = display_.Connection();
        screen::XReply<xcb_query_keymap_reply_t> keymap(
            xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr));
        return keymap && std::all_of(std::begin(keymap->keys), std::end(keymap->keys),
                                     [](uint8_t keys) { return keys == 0; });
    }

    struct Point {
        int x = -1;
        int y = -1;
    };

    Point PointerPosition() {
        xcb_connection_t* connection = display_.Connection();
        screen::XReply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(
            connection, xcb_query_pointer(connection, display_.Root()), nullptr));
        if (!pointer) {
            return {};
        }
        return {pointer->root_x, pointer->root_y};
    }

  private:
    screen::TestDisplay& display_;
    xcb_window_t window_ = 0;
};

}  // namespace qvn::input
