#include "host/input/input_injector.h"

#include <algorithm>
#include <array>

#include "common/little_endian.h"
#include "common/platform/virtual_keys.h"
#include "host/input/session_lock.h"
#include "host/input/xtest_input_device.h"

namespace qvn::input {
namespace {

using platform::VK_CONTROL;
using platform::VK_DELETE;
using platform::VK_ESCAPE;
using platform::VK_F12;
using platform::VK_MENU;
using platform::VK_SHIFT;

enum RecordKind : uint16_t {
    kPointerMoved = 1,
    kLeftPressed = 2,
    kLeftReleased = 4,
    kRightPressed = 8,
    kRightReleased = 16,
    kKeyPressed = 128,
    kSpecialAction = 130,
    kKeyReleased = 255,
};

constexpr uint16_t kSecureAttention = 0;
constexpr uint16_t kDoubleClick = 255;
constexpr int kAbsoluteScale = 65535;

struct KeyStroke {
    uint8_t virtual_key;
    bool pressed;
};

struct KeyCombination {
    uint16_t action;
    std::array<KeyStroke, 6> strokes;
    size_t count;
};

// The key combinations the console cannot send as keys of its own.
constexpr KeyCombination kKeyCombinations[] = {
    {1,
     {{{VK_CONTROL, true},
       {VK_SHIFT, true},
       {VK_ESCAPE, true},
       {VK_ESCAPE, false},
       {VK_SHIFT, false},
       {VK_CONTROL, false}}},
     6},
    {2, {{{VK_F12, true}, {VK_F12, false}}}, 2},
    {3, {{{VK_CONTROL, true}, {VK_F12, true}, {VK_CONTROL, false}, {VK_F12, false}}}, 4},
    {4, {{{VK_MENU, true}, {VK_F12, true}, {VK_MENU, false}, {VK_F12, false}}}, 4},
    {5, {{{VK_SHIFT, true}, {VK_F12, true}, {VK_SHIFT, false}, {VK_F12, false}}}, 4},
    {6, {{{VK_CONTROL, true}, {VK_ESCAPE, true}, {VK_CONTROL, false}, {VK_ESCAPE, false}}}, 4},
    {7,
     {{{VK_CONTROL, true},
       {VK_MENU, true},
       {VK_F12, true},
       {VK_CONTROL, false},
       {VK_MENU, false},
       {VK_F12, false}}},
     6},
};

// Ctrl+Alt+Del of a Host that runs as an application.
constexpr KeyCombination kControlAltDelete = {kSecureAttention,
                                              {{{VK_CONTROL, true},
                                                {VK_MENU, true},
                                                {VK_DELETE, true},
                                                {VK_DELETE, false},
                                                {VK_MENU, false},
                                                {VK_CONTROL, false}}},
                                              6};

// numerator / denominator to the nearest integer, halves to even; both > 0.
int64_t DivideRoundingHalfToEven(int64_t numerator, int64_t denominator) {
    const int64_t quotient = numerator / denominator;
    const int64_t twice_remainder = 2 * (numerator % denominator);
    if (twice_remainder > denominator || (twice_remainder == denominator && quotient % 2 != 0)) {
        return quotient + 1;
    }
    return quotient;
}

}  // namespace

int AbsoluteFromPixel(uint16_t pixel, int extent) {
    if (extent <= 0) {
        return 0;
    }
    return static_cast<int>(DivideRoundingHalfToEven(int64_t{pixel} * kAbsoluteScale, extent));
}

int PixelFromAbsolute(int absolute, int extent) {
    if (extent <= 0) {
        return 0;
    }
    const int64_t pixel =
        DivideRoundingHalfToEven(int64_t{std::max(absolute, 0)} * extent, kAbsoluteScale);
    return static_cast<int>(std::min<int64_t>(pixel, extent - 1));
}

InputInjector::InputInjector(std::unique_ptr<InputDevice> device, HostRunMode run_mode, Clock clock)
    : device_(std::move(device)),
      run_mode_(run_mode),
      clock_(std::move(clock)),
      last_left_press_(clock_()) {}

std::unique_ptr<InputInjector> InputInjector::OpenDisplay(HostRunMode run_mode,
                                                          const char* display_name) {
    std::unique_ptr<InputDevice> device = XTestInputDevice::Open(display_name);
    if (!device) {
        return nullptr;
    }
    return std::make_unique<InputInjector>(std::move(device), run_mode);
}

void InputInjector::InjectRecords(std::span<const uint8_t> payload) {
    batch_screen_size_ = {};
    for (size_t offset = 0; payload.size() - offset >= kInputRecordSize;
         offset += kInputRecordSize) {
        const uint8_t* octets = payload.data() + offset;
        InjectRecord({LoadLittleEndian<uint16_t>(octets), LoadLittleEndian<uint16_t>(octets + 2),
                      LoadLittleEndian<uint16_t>(octets + 4)});
    }
    device_->Flush();
}

void InputInjector::InjectRecord(const InputRecord& record) {
    const uint8_t virtual_key = static_cast<uint8_t>(record.value_a & 0xFF);
    switch (record.kind) {
        case kPointerMoved:
            MovePointer(record);
            break;
        case kLeftPressed:
            device_->SetButton(PointerButton::Left, true);
            left_held_ = true;
            last_left_press_ = clock_();
            break;
        case kLeftReleased:
            device_->SetButton(PointerButton::Left, false);
            left_held_ = false;
            break;
        case kRightPressed:
            device_->SetButton(PointerButton::Right, true);
            right_held_ = true;
            break;
        case kRightReleased:
            device_->SetButton(PointerButton::Right, false);
            right_held_ = false;
            break;
        case kKeyPressed:
            device_->SetKey(virtual_key, true);
            held_keys_[virtual_key] = true;
            break;
        case kKeyReleased:
            device_->SetKey(virtual_key, false);
            held_keys_[virtual_key] = false;
            break;
        case kSpecialAction:
            PerformSpecialAction(record.value_a);
            break;
        default:
            break;
    }
}

// The console sends screen pixels; they pass through the absolute scale so
// that a console that knows an older screen size still lands on the screen.
void InputInjector::MovePointer(const InputRecord& record) {
    if (batch_screen_size_.width == 0) {
        batch_screen_size_ = device_->CurrentScreenSize();
    }
    const ScreenSize& size = batch_screen_size_;
    const int x = PixelFromAbsolute(AbsoluteFromPixel(record.value_a, size.width), size.width);
    const int y = PixelFromAbsolute(AbsoluteFromPixel(record.value_b, size.height), size.height);
    device_->MovePointer(x, y);
}

void InputInjector::PerformSpecialAction(uint16_t action) {
    if (action == kDoubleClick) {
        CompleteDoubleClick();
        return;
    }
    const KeyCombination* combination = nullptr;
    if (action == kSecureAttention) {
        if (run_mode_ == HostRunMode::Service) {
            LockSessions();
            return;
        }
        combination = &kControlAltDelete;
    } else {
        const auto* found =
            std::find_if(std::begin(kKeyCombinations), std::end(kKeyCombinations),
                         [action](const KeyCombination& entry) { return entry.action == action; });
        if (found == std::end(kKeyCombinations)) {
            return;
        }
        combination = found;
    }
    for (size_t index = 0; index < combination->count; ++index) {
        const KeyStroke& stroke = combination->strokes[index];
        device_->SetKey(stroke.virtual_key, stroke.pressed);
    }
}

// The console sends press, release and this action for a double click. When
// the first click is too old to pair with a second one, a fresh click goes
// first so that the Host still sees a double click.
void InputInjector::CompleteDoubleClick() {
    const auto now = clock_();
    if (now - last_left_press_ > kDoubleClickTime - std::chrono::milliseconds(50)) {
        ClickLeft();
    }
    ClickLeft();
    last_left_press_ = now;
    left_held_ = false;
}

void InputInjector::ClickLeft() {
    device_->SetButton(PointerButton::Left, true);
    device_->SetButton(PointerButton::Left, false);
}

void InputInjector::ReleaseHeldInput() {
    for (size_t code = 0; code < held_keys_.size(); ++code) {
        if (held_keys_[code]) {
            device_->SetKey(static_cast<uint8_t>(code), false);
        }
    }
    held_keys_.reset();
    if (left_held_) {
        device_->SetButton(PointerButton::Left, false);
    }
    if (right_held_) {
        device_->SetButton(PointerButton::Right, false);
    }
    left_held_ = false;
    right_held_ = false;
    device_->Flush();
}

}  // namespace qvn::input
