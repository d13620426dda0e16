/*
 * Holds one screen window's session state and links its InputCapture to the ScreenLink. Open
 * stores the chosen mode but keeps control inactive until ImageDrawn, which stops having any
 * effect once Close has run. Key and menu events change the modes, queue input or send commands,
 * and return the WindowEffect the window must apply. Tick flushes queued input and counts toward
 * repaints while stretching.
 */
#include "admin/remote_screen/remote_screen_session.h"

#include "common/protocol/message_header.h"

namespace qvn::admin {

void RemoteScreenSession::Open(bool control) {
    // Control stays inactive even when it is asked for; ImageDrawn turns it on with the next
    // image.
    input_.SetControlActive(false);
    modes_.control = control;
}

void RemoteScreenSession::ImageDrawn() {
    if (!closing_) {
        input_.SetControlActive(modes_.control);
    }
}

void RemoteScreenSession::SetControl(bool control) {
    modes_.control = control;
    // Unlike Open, this takes effect at once.
    input_.SetControlActive(control);
}

WindowEffect RemoteScreenSession::KeyDown(uint8_t virtual_key, KeyModifiers modifiers,
                                          HostFacts host) {
    // Only keys classified as None reach the Host, and KeyPressed still applies its own filter and
    // control check.
    switch (ClassifyLocalKey(virtual_key, modifiers)) {
        case LocalKey::ToggleScreenMode:
            return WindowEffect::ToggleScreenMode;
        case LocalKey::ToggleControl:
            // The Host must not keep keys held across the switch, so their releases are queued
            // before the mode flips.
            input_.ReleaseAllInput();
            SetControl(!modes_.control);
            return WindowEffect::CaptionChanged;
        case LocalKey::ToggleStretching:
            modes_.stretching = !modes_.stretching;
            return WindowEffect::StretchingChanged;
        case LocalKey::OpenMenu:
            return WindowEffect::OpenMenu;
        case LocalKey::CtrlAltDel:
            // Going through the menu item applies the same visibility check, so the keystroke does
            // nothing for a Host that hides that item.
            return RunMenuItem(kMenuItemCtrlAltDel, host);
        case LocalKey::None:
            input_.KeyPressed(virtual_key);
            return WindowEffect::None;
    }
    return WindowEffect::None;
}

void RemoteScreenSession::KeyUp(uint8_t virtual_key) {
    input_.KeyReleased(virtual_key);
}

void RemoteScreenSession::LetGoOfInput() {
    input_.ReleaseAllInput();
}

WindowEffect RemoteScreenSession::RunMenuItem(int id, HostFacts host) {
    const ScreenMenuItem* item = FindScreenMenuItem(id);
    // An unknown id, an item these Host facts hide, or a closing session all return None without
    // acting.
    if (item == nullptr || !MenuItemShown(*item, host) || closing_) {
        return WindowEffect::None;
    }
    switch (item->command) {
        case MenuCommand::SpecialAction:
            // Special actions go into the input queue and are dropped unless control is active;
            // power commands are sent at once.
            input_.QueueSpecialAction(static_cast<uint16_t>(item->value));
            return WindowEffect::None;
        case MenuCommand::PowerCommand:
            link_.SendCommand(static_cast<uint16_t>(item->value));
            return WindowEffect::None;
        case MenuCommand::SetColorDepth:
            link_.SendColorDepth(static_cast<uint8_t>(item->value));
            // The depth choice is recorded as soon as the code is sent.
            modes_.depth_choice = item->depth_choice;
            return WindowEffect::None;
        case MenuCommand::ViewMode:
            SetControl(false);
            return WindowEffect::CaptionChanged;
        case MenuCommand::ControlMode:
            SetControl(true);
            return WindowEffect::CaptionChanged;
        case MenuCommand::WindowMode:
            return WindowEffect::WindowMode;
        case MenuCommand::FullScreenMode:
            return WindowEffect::FullScreenMode;
        case MenuCommand::ToggleStretching:
            modes_.stretching = !modes_.stretching;
            return WindowEffect::StretchingChanged;
        case MenuCommand::Close:
            return WindowEffect::Close;
    }
    return WindowEffect::None;
}

bool RemoteScreenSession::Tick() {
    if (closing_) {
        return false;
    }
    // Idle ticks send nothing.
    if (!input_.Pending().empty()) {
        std::vector<uint8_t> payload = input_.TakeBatch();
        link_.SendInputEvents(payload);
    }
    // The counter is reset while not stretching, so a new count starts from zero when stretching
    // is turned on.
    if (!modes_.stretching) {
        refresh_counter_ = 0;
        return false;
    }
    // True on every 85th stretched tick: 170 ticks give 2 repaints.
    if (++refresh_counter_ < kStretchedRepaintTicks) {
        return false;
    }
    refresh_counter_ = 0;
    return true;
}

bool RemoteScreenSession::Close() {
    if (closing_) {
        return false;
    }
    // Setting closing_ first makes every later Tick, RunMenuItem and ImageDrawn a no-op; the queue
    // is dropped before StopScreen so no input follows it.
    closing_ = true;
    input_.DropPending();
    input_.SetControlActive(false);
    link_.SendCommand(protocol::kTypeStopScreen);
    return true;
}

}  // namespace qvn::admin
