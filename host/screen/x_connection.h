// Owned X server connections and replies for the Host's screen and input
// cores: closed and freed when they go out of scope.
//
//   qvn::screen::XConnection connection = qvn::screen::ConnectToDisplay(nullptr, &screen);
//   qvn::screen::XReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(...));
#pragma once

#include <stdlib.h>
#include <xcb/xcb.h>

#include <memory>

namespace qvn::screen {

struct XConnectionCloser {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using XConnection = std::unique_ptr<xcb_connection_t, XConnectionCloser>;

// Replies and errors of xcb are malloc'ed by the library.
struct XReplyFree {
    void operator()(void* reply) const { free(reply); }
};
template <typename Reply>
using XReply = std::unique_ptr<Reply, XReplyFree>;

// Opens the display by name (nullptr: $DISPLAY); empty when it cannot be
// reached. screen_number receives the default screen's number.
inline XConnection ConnectToDisplay(const char* display_name, int* screen_number) {
    XConnection connection(xcb_connect(display_name, screen_number));
    if (xcb_connection_has_error(connection.get()) != 0) {
        return nullptr;
    }
    return connection;
}

// The screen of the given number in the connection's setup; nullptr if absent.
inline xcb_screen_t* ScreenOfConnection(xcb_connection_t* connection, int screen_number) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int index = 0; screens.rem > 0; ++index, xcb_screen_next(&screens)) {
        if (index == screen_number) {
            return screens.data;
        }
    }
    return nullptr;
}

// Returns once the server has carried out every request sent before.
inline void SyncWithServer(xcb_connection_t* connection) {
    XReply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

}  // namespace qvn::screen
