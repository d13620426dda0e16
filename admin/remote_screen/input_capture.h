// The input a remote screen window collects in control mode, as the
// InputRecords of the next InputEvents batch: one pointer move in five, a
// release recorded before a move when a button came up while the window did
// not see it, clicks and the double click's closing action, key presses and
// releases of the codes the Host may receive, and the releases of everything
// still held when the window lets go of the input.
//
//   InputCapture capture;
//   capture.SetControlActive(true);
//   capture.ButtonPressed(PointerButton::Left, {10, 20}, {.left = true}, mapping);
//   capture.ButtonReleased(PointerButton::Left, {10, 20});
//   std::vector<uint8_t> payload = capture.TakeBatch();  // move, 2, 4
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "admin/remote_screen/screen_geometry.h"

namespace qvn::admin {

// Kinds of the wire's InputRecord.
inline constexpr uint16_t kInputPointerMoved = 1;
inline constexpr uint16_t kInputLeftPressed = 2;
inline constexpr uint16_t kInputLeftReleased = 4;
inline constexpr uint16_t kInputRightPressed = 8;
inline constexpr uint16_t kInputRightReleased = 16;
inline constexpr uint16_t kInputKeyPressed = 128;
inline constexpr uint16_t kInputSpecialAction = 130;
inline constexpr uint16_t kInputKeyReleased = 255;

// Special action that completes a double click in place of the second release.
inline constexpr uint16_t kActionDoubleClick = 255;

inline constexpr size_t kInputRecordSize = 6;

struct InputRecord {
    uint16_t kind = 0;
    uint16_t value_a = 0;
    uint16_t value_b = 0;

    bool operator==(const InputRecord&) const = default;
};

enum class PointerButton { Left, Right, Middle };

// The buttons an event reports as down.
struct ButtonsDown {
    bool left = false;
    bool right = false;
};

// False for the codes that never travel: 0, 255, the Windows keys and F12.
bool HostMayReceiveKey(uint8_t virtual_key);

class InputCapture {
  public:
    // Pointer and key events are recorded only while control is active.
    void SetControlActive(bool active) { control_active_ = active; }
    bool ControlActive() const { return control_active_; }

    void PointerMoved(Point window, ButtonsDown down, const PointerMapping& mapping);
    void ButtonPressed(PointerButton button, Point window, ButtonsDown down,
                       const PointerMapping& mapping);
    void ButtonReleased(PointerButton button, Point window);
    // A double click of the left button, reported in place of its second press
    // (which the caller reports right after): that press is not sent, and its
    // release becomes the double-click action.
    void LeftDoubleClicked() { double_click_pending_ = control_active_; }

    // True when the key was recorded.
    bool KeyPressed(uint8_t virtual_key) { return RecordKey(virtual_key, true); }
    bool KeyReleased(uint8_t virtual_key) { return RecordKey(virtual_key, false); }

    // Records a release of every key and button the Host holds pressed,
    // whatever the mode.
    void ReleaseAllInput();

    // A special action of the menu's keystrokes: only while control is active.
    void QueueSpecialAction(uint16_t action);

    const std::vector<InputRecord>& Pending() const { return pending_; }
    // The InputEvents payload of everything pending (empty when nothing is),
    // which leaves the queue empty.
    std::vector<uint8_t> TakeBatch();
    // Queued input is dropped (the window closes).
    void DropPending() { pending_.clear(); }

  private:
    void Record(uint16_t kind, uint16_t value_a, uint16_t value_b);
    bool RecordKey(uint8_t virtual_key, bool pressed);
    void RecordMove(Point window, ButtonsDown down, const PointerMapping& mapping);

    bool control_active_ = false;
    std::vector<InputRecord> pending_;
    int move_counter_ = 0;
    std::array<bool, 256> held_keys_{};
    bool left_held_ = false;
    bool right_held_ = false;
    bool double_click_pending_ = false;
};

// The records of an InputEvents payload (whole records only).
std::vector<InputRecord> ReadInputRecords(const std::vector<uint8_t>& payload);

}  // namespace qvn::admin
