// Synthetic input on the X display through XTest. The X connection stays
// open as long as the object lives: the server releases the keys a client
// pressed when that client disconnects.
//
//   auto device = qvn::input::XTestInputDevice::Open(nullptr);  // $DISPLAY
//   if (device) device->MovePointer(10, 10);
#pragma once

#include <xcb/xcb.h>

#include <memory>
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
    XTestInputDevice(screen::XConnection connection, xcb_window_t root);

    void LoadKeyboardMapping();
    // Reloads the mapping when the server announced a new one.
    void FollowMappingChanges();
    xcb_keycode_t KeycodeOfKeysym(xcb_keysym_t keysym) const;
    void FakeInput(uint8_t type, uint8_t detail, int x, int y);

    screen::XConnection connection_;
    xcb_window_t root_;
    xcb_keycode_t first_keycode_ = 0;
    int keysyms_per_keycode_ = 0;
    std::vector<xcb_keysym_t> keysyms_;
};

}  // namespace qvn::input
