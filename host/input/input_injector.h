// Replays the input batches of a console on this computer: pointer moves,
// buttons, keys and the special actions, and releases whatever the console
// left pressed. One injector per connection; it keeps that connection's
// held keys and buttons.
//
//   auto injector = qvn::input::InputInjector::OpenDisplay(qvn::input::HostRunMode::Application);
//   if (injector) injector->InjectRecords(payload);  // the InputEvents payload
#pragma once

#include <stdint.h>

#include <bitset>
#include <chrono>
#include <functional>
#include <memory>
#include <span>

#include "host/input/input_device.h"

namespace qvn::input {

enum class HostRunMode { Service, Application };

// The wire's absolute pointer scale 0..65535 for a pixel of a screen extent
// (width or height), and the pixel an absolute value stands for. The second
// undoes the first exactly for every pixel of the screen.
int AbsoluteFromPixel(uint16_t pixel, int extent);
int PixelFromAbsolute(int absolute, int extent);

class InputInjector {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr size_t kInputRecordSize = 6;
    static constexpr std::chrono::milliseconds kDoubleClickTime{500};

    // The run mode decides what Ctrl+Alt+Del does: a service locks the
    // sessions, an application injects the three keys.
    InputInjector(std::unique_ptr<InputDevice> device, HostRunMode run_mode,
                  Clock clock = std::chrono::steady_clock::now);

    // An injector on $DISPLAY (or the named display) through XTest; empty
    // when the display cannot be used.
    static std::unique_ptr<InputInjector> OpenDisplay(HostRunMode run_mode,
                                                      const char* display_name = nullptr);

    // Replays the payload's 6-byte records in order; a tail shorter than a
    // record is ignored. Returns once the input has taken effect.
    void InjectRecords(std::span<const uint8_t> payload);

    // Releases every key and button the console pressed and has not
    // released; they then count as released.
    void ReleaseHeldInput();

    bool IsKeyHeld(uint8_t virtual_key) const { return held_keys_[virtual_key]; }
    bool IsLeftHeld() const { return left_held_; }
    bool IsRightHeld() const { return right_held_; }

  private:
    struct InputRecord {
        uint16_t kind;
        uint16_t value_a;
        uint16_t value_b;
    };

    void InjectRecord(const InputRecord& record);
    void MovePointer(const InputRecord& record);
    void PerformSpecialAction(uint16_t action);
    void CompleteDoubleClick();
    void ClickLeft();

    std::unique_ptr<InputDevice> device_;
    HostRunMode run_mode_;
    Clock clock_;
    std::bitset<256> held_keys_;
    bool left_held_ = false;
    bool right_held_ = false;
    std::chrono::steady_clock::time_point last_left_press_;
    // Read once per batch, on its first pointer move.
    ScreenSize batch_screen_size_;
};

}  // namespace qvn::input
