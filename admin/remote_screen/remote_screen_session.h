// The state of one remote screen window apart from its pixels: the modes
// (control, stretching, full screen, colour depth), the input it collects,
// the F12 keys and menu commands, the 100 ms tick that sends one InputEvents
// batch, and the closing that drops queued input and sends StopScreen. The
// Qt window feeds it events and applies the WindowEffect it returns.
//
//   RemoteScreenSession session(link);
//   session.Open(/*control=*/true);     // then StartScreen
//   session.ImageDrawn();               // control becomes active with the first image
//   WindowEffect effect = session.KeyDown(vk, modifiers, host);
//   session.Tick();                     // every 100 ms
#pragma once

#include <cstdint>
#include <span>

#include "admin/remote_screen/input_capture.h"
#include "admin/remote_screen/screen_commands.h"

namespace qvn::admin {

// How the window reaches its Host. Failures are not reported: the connection
// notices a broken link itself.
class ScreenLink {
  public:
    virtual ~ScreenLink() = default;
    virtual void SendInputEvents(std::span<uint8_t> payload) = 0;
    virtual void SendCommand(uint16_t type) = 0;  // StopScreen and the power commands
    virtual void SendColorDepth(uint8_t code) = 0;
};

// What the window has to do after an event.
enum class WindowEffect {
    None,
    CaptionChanged,     // control or view mode changed
    StretchingChanged,  // resize handling and a repaint
    ToggleScreenMode,
    WindowMode,
    FullScreenMode,
    OpenMenu,
    Close,
};

// Ticks between two full repaints while stretching.
inline constexpr int kStretchedRepaintTicks = 85;

class RemoteScreenSession {
  public:
    explicit RemoteScreenSession(ScreenLink& link) : link_(link) {}

    // The Host operations open or re-show the window: control waits for the
    // next image.
    void Open(bool control);
    // An image was drawn: control follows the user's choice.
    void ImageDrawn();

    const WindowModes& Modes() const { return modes_; }
    bool ControlActive() const { return input_.ControlActive(); }
    bool Closing() const { return closing_; }
    void SetFullScreen(bool full_screen) { modes_.full_screen = full_screen; }
    void SetStretching(bool stretching) { modes_.stretching = stretching; }

    InputCapture& Input() { return input_; }

    // A key press: the F12 keys act locally in every mode; any other key
    // goes to the Host while control is active.
    WindowEffect KeyDown(uint8_t virtual_key, KeyModifiers modifiers, HostFacts host);
    void KeyUp(uint8_t virtual_key);

    // The window loses activation, the application is deactivated or a menu
    // opens: the Host must not keep keys or buttons pressed.
    void LetGoOfInput();

    // A menu item was chosen; an item the Host's facts hide does nothing.
    WindowEffect RunMenuItem(int id, HostFacts host);

    // Every 100 ms: sends what is queued as one InputEvents. True when the
    // whole window is due for a repaint.
    bool Tick();

    // The first call drops queued input and sends StopScreen; false on a
    // later call.
    bool Close();

  private:
    void SetControl(bool control);

    ScreenLink& link_;
    InputCapture input_;
    WindowModes modes_;
    bool closing_ = false;
    int refresh_counter_ = 0;
};

}  // namespace qvn::admin
