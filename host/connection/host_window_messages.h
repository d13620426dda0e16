// The message numbers of the Host's handler window "QVN_HOST_HandlerWindow".
// Connection threads post the power commands and tray refreshes; the
// configuration tool posts reload and quit through the window's socket.
//
//   post(qvn::host::WM_HOST_REBOOT);                          // from a connection thread
//   PostMessageToClass(kHandlerWindowClass, WM_HOST_QUIT, 0, 0);  // from another program
#pragma once

#include <cstdint>
#include <string_view>

namespace qvn::host {

inline constexpr std::string_view kHandlerWindowClass = "QVN_HOST_HandlerWindow";

inline constexpr uint32_t WM_USER = 1024;
inline constexpr uint32_t WM_HOST_LOGOFF = WM_USER + 1;
inline constexpr uint32_t WM_HOST_TRAYNOTIFY = WM_USER + 2;
inline constexpr uint32_t TRAY_REFRESH = WM_USER + 3;  // lParam of WM_HOST_TRAYNOTIFY
inline constexpr uint32_t WM_HOST_SHUTDOWN = WM_USER + 4;
inline constexpr uint32_t WM_HOST_POWEROFF = WM_USER + 5;
inline constexpr uint32_t WM_HOST_REBOOT = WM_USER + 6;
inline constexpr uint32_t WM_HOST_RELOAD = WM_USER + 7;
inline constexpr uint32_t WM_HOST_QUIT = WM_USER + 8;

// The end of the session: wParam non-zero when the system ends it, lParam
// with ENDSESSION_LOGOFF for a log-off.
inline constexpr uint32_t WM_ENDSESSION = 0x0016;
inline constexpr uint32_t ENDSESSION_LOGOFF = 0x80000000;

// Hands one message to the handler window's event loop; never waits for it.
struct WindowMessage {
    uint32_t message = 0;
    uint32_t wParam = 0;
    uint32_t lParam = 0;
};

}  // namespace qvn::host
