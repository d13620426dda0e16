/*
 * Queues pointer and key input as records and packs them into 6-byte little-endian InputEvents
 * payloads. A counter thins pointer moves, and every recorded move first records releases for
 * buttons the event no longer reports as down. Held keys and buttons are tracked so
 * ReleaseAllInput can record releases for them, and a pending double click swallows the next press
 * and turns its release into a special action. TakeBatch empties the queue, and ReadInputRecords
 * reverses the packing.
 */
#include "admin/remote_screen/input_capture.h"

#include "common/little_endian.h"
#include "common/platform/virtual_keys.h"

namespace qvn::admin {
namespace {

// Moves between two recorded ones: four are skipped, the fifth is sent.
constexpr int kMovesPerRecord = 5;

constexpr uint8_t kLeftWindowsKey = 91;
constexpr uint8_t kRightWindowsKey = 92;

// Clamps to 0..65535 so that negative or oversized window positions do not wrap when narrowed to
// 16 bits.
uint16_t WireCoordinate(int value) {
    return value < 0 ? 0 : value > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(value);
}

}  // namespace

bool HostMayReceiveKey(uint8_t virtual_key) {
    return virtual_key != 0 && virtual_key != 255 && virtual_key != kLeftWindowsKey &&
           virtual_key != kRightWindowsKey && virtual_key != platform::VK_F12;
}

void InputCapture::Record(uint16_t kind, uint16_t value_a, uint16_t value_b) {
    pending_.push_back({kind, value_a, value_b});
}

void InputCapture::RecordMove(Point window, ButtonsDown down, const PointerMapping& mapping) {
    // Every recorded move, including the one a button press makes, restarts the count, so the next
    // four moves are skipped.
    move_counter_ = 0;
    const std::optional<Point> remote = RemotePointerPosition(mapping, window);
    // When the mapping gives no remote position, nothing is recorded, not even the pending
    // releases.
    if (!remote) {
        return;
    }
    // These releases carry window coordinates and come before the move, which carries remote
    // coordinates.
    if (left_held_ && !down.left) {
        Record(kInputLeftReleased, WireCoordinate(window.x), WireCoordinate(window.y));
        left_held_ = false;
    }
    if (right_held_ && !down.right) {
        Record(kInputRightReleased, WireCoordinate(window.x), WireCoordinate(window.y));
        right_held_ = false;
    }
    Record(kInputPointerMoved, static_cast<uint16_t>(remote->x), static_cast<uint16_t>(remote->y));
}

void InputCapture::PointerMoved(Point window, ButtonsDown down, const PointerMapping& mapping) {
    if (!control_active_) {
        return;
    }
    // The counter is incremented first, so of moves 1 to 10 only the 5th and the 10th are
    // recorded.
    if (++move_counter_ >= kMovesPerRecord) {
        RecordMove(window, down, mapping);
    }
}

void InputCapture::ButtonPressed(PointerButton button, Point window, ButtonsDown down,
                                 const PointerMapping& mapping) {
    if (!control_active_ || button == PointerButton::Middle) {
        return;
    }
    // The move goes first so the press lands where the Host's pointer is, and so a button that
    // came up unseen is released before it.
    RecordMove(window, down, mapping);
    // While a double click is pending, any press is dropped after its move.
    if (double_click_pending_) {
        return;
    }
    const bool left = button == PointerButton::Left;
    Record(left ? kInputLeftPressed : kInputRightPressed, WireCoordinate(window.x),
           WireCoordinate(window.y));
    (left ? left_held_ : right_held_) = true;
}

void InputCapture::ButtonReleased(PointerButton button, Point window) {
    if (!control_active_ || button == PointerButton::Middle) {
        return;
    }
    const bool left = button == PointerButton::Left;
    if (left && double_click_pending_) {
        // The double-click action puts kActionDoubleClick in value_a and only the y coordinate in
        // value_b; x is not sent.
        Record(kInputSpecialAction, kActionDoubleClick, WireCoordinate(window.y));
        double_click_pending_ = false;
        return;
    }
    Record(left ? kInputLeftReleased : kInputRightReleased, WireCoordinate(window.x),
           WireCoordinate(window.y));
    (left ? left_held_ : right_held_) = false;
}

bool InputCapture::RecordKey(uint8_t virtual_key, bool pressed) {
    if (!control_active_ || !HostMayReceiveKey(virtual_key)) {
        return false;
    }
    Record(pressed ? kInputKeyPressed : kInputKeyReleased, virtual_key, 0);
    // An 8-bit code always indexes within the 256 entries.
    held_keys_[virtual_key] = pressed;
    return true;
}

void InputCapture::ReleaseAllInput() {
    // Record is called directly, so these releases are queued whatever the control state. Keys go
    // in ascending code order, and buttons are released at 0, 0.
    for (size_t key = 0; key < held_keys_.size(); ++key) {
        if (held_keys_[key]) {
            Record(kInputKeyReleased, static_cast<uint16_t>(key), 0);
            held_keys_[key] = false;
        }
    }
    if (left_held_) {
        Record(kInputLeftReleased, 0, 0);
        left_held_ = false;
    }
    if (right_held_) {
        Record(kInputRightReleased, 0, 0);
        right_held_ = false;
    }
}

void InputCapture::QueueSpecialAction(uint16_t action) {
    if (control_active_) {
        Record(kInputSpecialAction, action, 0);
    }
}

std::vector<uint8_t> InputCapture::TakeBatch() {
    // The payload is sized exactly: kind at offset 0, value_a at 2 and value_b at 4 of each 6-byte
    // record.
    std::vector<uint8_t> payload(pending_.size() * kInputRecordSize);
    uint8_t* out = payload.data();
    for (const InputRecord& record : pending_) {
        StoreLittleEndian(record.kind, out);
        StoreLittleEndian(record.value_a, out + 2);
        StoreLittleEndian(record.value_b, out + 4);
        out += kInputRecordSize;
    }
    pending_.clear();
    return payload;
}

std::vector<InputRecord> ReadInputRecords(const std::vector<uint8_t>& payload) {
    std::vector<InputRecord> records;
    // A trailing partial record is ignored; 13 bytes give 2 records.
    for (size_t at = 0; at + kInputRecordSize <= payload.size(); at += kInputRecordSize) {
        records.push_back({LoadLittleEndian<uint16_t>(&payload[at]),
                           LoadLittleEndian<uint16_t>(&payload[at + 2]),
                           LoadLittleEndian<uint16_t>(&payload[at + 4])});
    }
    return records;
}

}  // namespace qvn::admin
