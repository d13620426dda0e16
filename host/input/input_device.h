// The synthetic input that the injector drives: pointer moves, the two
// buttons and keys by virtual-key code. XTestInputDevice gives it on X11.
//
//   device.MovePointer(512, 384);
//   device.SetKey(qvn::platform::VK_F12, true);
#pragma once

#include <stdint.h>

namespace qvn::input {

enum class PointerButton { Left, Right };

struct ScreenSize {
    int width = 0;
    int height = 0;
};

class InputDevice {
  public:
    virtual ~InputDevice() = default;

    // The screen size in pixels now (it may change while a connection lives).
    virtual ScreenSize CurrentScreenSize() = 0;
    // Moves the pointer to a pixel of the screen.
    virtual void MovePointer(int x, int y) = 0;
    // Presses or releases a button where the pointer is.
    virtual void SetButton(PointerButton button, bool pressed) = 0;
    // Presses or releases the key of a virtual-key code; a code without a
    // key on this keyboard does nothing.
    virtual void SetKey(uint8_t virtual_key, bool pressed) = 0;
    // Returns once everything sent so far has taken effect.
    virtual void Flush() = 0;
};

}  // namespace qvn::input
