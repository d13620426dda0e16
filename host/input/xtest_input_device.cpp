#include "host/input/xtest_input_device.h"

#include <xcb/xtest.h>

#include "common/platform/virtual_keys.h"

namespace qvn::input {
namespace {

// A display that cannot be reached is tried again at most this often.
constexpr std::chrono::seconds kReconnectPause{1};

}  // namespace

std::unique_ptr<XTestInputDevice> XTestInputDevice::Open(const char* display_name) {
    std::unique_ptr<XTestInputDevice> device(
        new XTestInputDevice(display_name != nullptr ? display_name : ""));
    if (!device->Connect()) {
        return nullptr;
    }
    return device;
}

XTestInputDevice::XTestInputDevice(std::string display_name)
    : display_name_(std::move(display_name)) {}

bool XTestInputDevice::Connect() {
    last_connect_attempt_ = std::chrono::steady_clock::now();
    int screen_number = 0;
    connection_ = screen::ConnectToDisplay(display_name_.empty() ? nullptr : display_name_.c_str(),
                                           &screen_number);
    if (!connection_) {
        return false;
    }
    const xcb_query_extension_reply_t* xtest =
        xcb_get_extension_data(connection_.get(), &xcb_test_id);
    xcb_screen_t* screen = screen::ScreenOfConnection(connection_.get(), screen_number);
    if (xtest == nullptr || xtest->present == 0 || screen == nullptr) {
        connection_.reset();
        return false;
    }
    root_ = screen->root;
    LoadKeyboardMapping();
    return true;
}

// Reading the events also notices a connection that the server has closed.
xcb_connection_t* XTestInputDevice::LiveConnection() {
    if (connection_) {
        FollowMappingChanges();
    }
    if (connection_ && xcb_connection_has_error(connection_.get()) == 0) {
        return connection_.get();
    }
    if (connection_ ||
        std::chrono::steady_clock::now() - last_connect_attempt_ >= kReconnectPause) {
        Connect();
    }
    return connection_.get();
}

void XTestInputDevice::LoadKeyboardMapping() {
    const xcb_setup_t* setup = xcb_get_setup(connection_.get());
    first_keycode_ = setup->min_keycode;
    const uint8_t count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    screen::XReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection_.get(), xcb_get_keyboard_mapping(connection_.get(), first_keycode_, count),
        nullptr));
    keysyms_.clear();
    keysyms_per_keycode_ = 0;
    if (!mapping) {
        return;
    }
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    keysyms_.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(mapping.get()));
    keysyms_per_keycode_ = mapping->keysyms_per_keycode;
}

void XTestInputDevice::FollowMappingChanges() {
    bool changed = false;
    while (screen::XReply<xcb_generic_event_t> event{xcb_poll_for_event(connection_.get())}) {
        changed = changed || (event->response_type & 0x7F) == XCB_MAPPING_NOTIFY;
    }
    if (changed) {
        LoadKeyboardMapping();
    }
}

// Searches column by column so that a keysym of the first group wins over the
// same keysym in a later column of another key.
xcb_keycode_t XTestInputDevice::KeycodeOfKeysym(xcb_keysym_t keysym) const {
    if (keysyms_per_keycode_ == 0) {
        return 0;
    }
    const size_t keycodes = keysyms_.size() / keysyms_per_keycode_;
    for (int column = 0; column < keysyms_per_keycode_; ++column) {
        for (size_t index = 0; index < keycodes; ++index) {
            if (keysyms_[index * keysyms_per_keycode_ + column] == keysym) {
                return static_cast<xcb_keycode_t>(first_keycode_ + index);
            }
        }
    }
    return 0;
}

void XTestInputDevice::FakeInput(uint8_t type, uint8_t detail, int x, int y) {
    if (xcb_connection_t* connection = LiveConnection()) {
        xcb_test_fake_input(connection, type, detail, XCB_CURRENT_TIME, root_,
                            static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
    }
}

ScreenSize XTestInputDevice::CurrentScreenSize() {
    xcb_connection_t* connection = LiveConnection();
    if (connection == nullptr) {
        return {};
    }
    screen::XReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root_), nullptr));
    if (!geometry) {
        return {};
    }
    return {geometry->width, geometry->height};
}

void XTestInputDevice::MovePointer(int x, int y) {
    FakeInput(XCB_MOTION_NOTIFY, 0, x, y);
}

void XTestInputDevice::SetButton(PointerButton button, bool pressed) {
    const uint8_t x_button = button == PointerButton::Left ? 1 : 3;
    FakeInput(pressed ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, x_button, 0, 0);
}

void XTestInputDevice::SetKey(uint8_t virtual_key, bool pressed) {
    const auto keysym = platform::KeysymFromVirtualKey(virtual_key);
    if (!keysym) {
        return;
    }
    if (LiveConnection() == nullptr) {
        return;
    }
    const xcb_keycode_t keycode = KeycodeOfKeysym(*keysym);
    if (keycode != 0) {
        FakeInput(pressed ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, 0, 0);
    }
}

void XTestInputDevice::Flush() {
    if (xcb_connection_t* connection = LiveConnection()) {
        screen::SyncWithServer(connection);
    }
}

}  // namespace qvn::input
