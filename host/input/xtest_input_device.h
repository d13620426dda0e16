// Synthetic input on the X display through XTest. The X connection stays
// open as long as the object lives: the server releases the keys a client
// pressed when that client disconnects. When the server goes away (a display
// manager restarts it) the display is opened afresh.
//
//   auto device = qvn::input::XTestInputDevice::Open(nullptr);  // $DISPLAY
//   if (device) device->MovePointer(10, 10);
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "host/input/input_device.h"
#include "host/screen/x_connection.h"

namespace qvn::input {

class XTestInputDevice final : public InputDevice {
  public:
    // Empty when the display cannot be opened or lacks the XTest extension.
    static std::unique_ptr<XTestInputDevice> Open(const char* display_name);

    ScreenSize CurrentScreenSize() override;
    void MovePointer(int x, int y) override;
    void SetButton(PointerButton button, bool pressed) override;
    void SetKey(uint8_t virtual_key, bool pressed) override;
    void Flush() override;

  private:
    explicit XTestInputDevice(std::string display_name);

    // Opens the display, finds its root and reads its keyboard mapping.
    bool Connect();
    // The open connection, or a fresh one when the server closed the old
    // one; nullptr while the display cannot be reached.
    xcb_connection_t* LiveConnection();
    void LoadKeyboardMapping();
    // Reloads the mapping when the server announced a new one.
    void FollowMappingChanges();
    xcb_keycode_t KeycodeOfKeysym(xcb_keysym_t keysym) const;
    void FakeInput(uint8_t type, uint8_t detail, int x, int y);

    std::string display_name_;  // empty: $DISPLAY
    screen::XConnection connection_;
    xcb_window_t root_ = 0;
    std::chrono::steady_clock::time_point last_connect_attempt_;
    xcb_keycode_t first_keycode_ = 0;
    int keysyms_per_keycode_ = 0;
    std::vector<xcb_keysym_t> keysyms_;
};

}  // namespace qvn::input
