/*
 * Sorts F12 key combinations into actions the window handles itself, and holds the remote screen
 * menu as one constant table of rows. Helper functions read rows for display: MenuItemShown
 * filters a row by what the Host reported, MenuItemText and MenuGroupText give labels, and
 * MenuItemMarked gives check marks for the current window modes. FindScreenMenuItem maps an id
 * back to its row. No function keeps mutable state; each reads only the table or its arguments.
 */
#include "admin/remote_screen/screen_commands.h"

#include <array>

#include "common/platform/virtual_keys.h"
#include "common/protocol/message_header.h"

namespace qvn::admin {
namespace {

using enum MenuGroup;
using enum MenuCondition;
using enum MenuCommand;
using Text = AdminText;

// The Host's platform value for the NT family, as HostFacts documents it; 1 is the 9x family.
constexpr uint8_t kPlatformNt = 2;
// The console itself always runs on the NT family.
constexpr uint8_t kConsolePlatform = kPlatformNt;

// Default owner-drawn row width in pixels; a few rows give their own width of 150 to 178 instead.
constexpr int kNarrow = 130;

// clang-format off
constexpr std::array kMenu = std::to_array<ScreenMenuItem>({
    // id  group          before                 word                    after shortcut  separator condition       command        value                    depth width
    {1029, Top,           "",                    Text::MenuClose,        "",  "",        false, OwnPopupMenuOnly, Close,         0,                       0, kNarrow},
    {1036, SendKeystroke, "Ctrl+Alt+Del ",       {},                     "",  "",        false, HostNtService,    SpecialAction, 0,                       0, kNarrow},
    {1042, SendKeystroke, "Ctrl+Esc (",          Text::StartMenu,        ")", "",        false, Always,           SpecialAction, 6,                       0, kNarrow},
    {1037, SendKeystroke, "Ctrl+Shift+Esc (",    Text::TaskManager,      ")", "",        false, HostNt,           SpecialAction, 1,                       0, 155},
    {1043, SendKeystroke, "Ctrl+Alt+F12",        {},                     "",  "",        true,  Always,           SpecialAction, 7,                       0, kNarrow},
    {1041, SendKeystroke, "Shift+F12",           {},                     "",  "",        false, Always,           SpecialAction, 5,                       0, kNarrow},
    {1039, SendKeystroke, "Ctrl+F12",            {},                     "",  "",        false, Always,           SpecialAction, 3,                       0, kNarrow},
    {1040, SendKeystroke, "Alt+F12",             {},                     "",  "",        false, Always,           SpecialAction, 4,                       0, kNarrow},
    {1038, SendKeystroke, "F12",                 {},                     "",  "",        false, Always,           SpecialAction, 2,                       0, kNarrow},
    {1044, SendCommand,   "",                    Text::SwitchOffRemote,  "",  "",        false, Always,           PowerCommand,  protocol::kTypeSwitchOff, 0, kNarrow},
    {1045, SendCommand,   "",                    Text::ShutdownRemote,   "",  "",        false, Always,           PowerCommand,  protocol::kTypeShutDown,  0, kNarrow},
    {1046, SendCommand,   "",                    Text::RestartRemote,    "",  "",        false, Always,           PowerCommand,  protocol::kTypeRestart,   0, kNarrow},
    {1047, SendCommand,   "",                    Text::LogoffRemote,     "",  "",        false, Always,           PowerCommand,  protocol::kTypeLogOff,    0, 178},
    {1035, ColorDepth,    "Auto (most fast)",    {},                     "",  "",        false, Always,           SetColorDepth, 4,                       0, kNarrow},
    {1031, ColorDepth,    "8 bit  (256 colors)", {},                     "",  "",        false, HostAndConsoleNt, SetColorDepth, 0,                       3, kNarrow},
    {1032, ColorDepth,    "16 bit (65536 colors)", {},                   "",  "",        false, Always,           SetColorDepth, 1,                       5, 150},
    {1033, ColorDepth,    "24 bit (16777216 colors)", {},                "",  "",        false, Always,           SetColorDepth, 2,                       6, kNarrow},
    {1034, ColorDepth,    "32 bit (16777216 colors)", {},                "",  "",        false, Always,           SetColorDepth, 3,                       7, kNarrow},
    {1028, Top,           "",                    Text::ViewMode,         "",  "Shift+F12", true,  Always,         ViewMode,      0,                       0, kNarrow},
    {1027, Top,           "",                    Text::ControlMode,      "",  "Shift+F12", false, Always,         ControlMode,   0,                       0, kNarrow},
    {1025, Top,           "",                    Text::WindowMode,       "",  "F12",     true,  Always,           WindowMode,    0,                       0, kNarrow},
    {1026, Top,           "",                    Text::FullScreenMode,   "",  "F12",     false, Always,           FullScreenMode, 0,                      0, kNarrow},
    {1030, Top,           "",                    Text::ImageStretching,  "",  "Alt+F12", true,  Always,           ToggleStretching, 0,                    0, kNarrow},
});
// clang-format on

}  // namespace

// Only F12 is ever local; any other key returns None whatever the modifiers. The checks run from
// the widest combination down. Ctrl+Alt wins over Ctrl alone, Ctrl wins over Shift (Ctrl+Shift+F12
// opens the menu) and Alt wins over Shift, so only a bare F12 toggles the screen mode.
LocalKey ClassifyLocalKey(uint8_t virtual_key, KeyModifiers modifiers) {
    if (virtual_key != platform::VK_F12) {
        return LocalKey::None;
    }
    if (modifiers.control && modifiers.alt) {
        return LocalKey::CtrlAltDel;
    }
    if (modifiers.control) {
        return LocalKey::OpenMenu;
    }
    if (modifiers.alt) {
        return LocalKey::ToggleStretching;
    }
    if (modifiers.shift) {
        return LocalKey::ToggleControl;
    }
    return LocalKey::ToggleScreenMode;
}

// The whole table in display order, with each submenu's rows together, the close row first and the
// mode rows last; the span views static storage, so it never dangles.
std::span<const ScreenMenuItem> ScreenMenuItems() {
    return kMenu;
}

// Linear search returning the first row with the id, or nullptr when none has it; ids are kept
// unique, so the first is the only one.
const ScreenMenuItem* FindScreenMenuItem(int id) {
    for (const ScreenMenuItem& item : kMenu) {
        if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

// HostAndConsoleNt reduces to the HostNt test because kConsolePlatform is fixed to NT. The close
// row is always shown. The return after the switch only catches a value outside the enumerators.
bool MenuItemShown(const ScreenMenuItem& item, HostFacts host) {
    switch (item.condition) {
        case HostNtService:
            return host.platform == kPlatformNt && host.is_service;
        case HostNt:
            return host.platform == kPlatformNt;
        case HostAndConsoleNt:
            return host.platform == kPlatformNt && kConsolePlatform == kPlatformNt;
        case Always:
        case OwnPopupMenuOnly:
            return true;
    }
    return false;
}

// Only mode and colour-depth rows can be checked. View/Control and Window/FullScreen read one flag
// with opposite sense, so exactly one row of each pair is marked.
bool MenuItemMarked(const ScreenMenuItem& item, const WindowModes& modes) {
    switch (item.command) {
        case SetColorDepth:
            // Compares depth_choice, not value: modes.depth_choice 6 marks only the 24-bit row
            // 1033, and the default 0 marks Auto 1035, whose value is 4.
            return modes.depth_choice == item.depth_choice;
        case ViewMode:
            return !modes.control;
        case ControlMode:
            return modes.control;
        case WindowMode:
            return !modes.full_screen;
        case FullScreenMode:
            return modes.full_screen;
        case ToggleStretching:
            return modes.stretching;
        case SpecialAction:
        case PowerCommand:
        case Close:
            return false;
    }
    return false;
}

// Row 1042 gives "Ctrl+Esc (" + the StartMenu word + ")", which the tests expect as "Ctrl+Esc
// (Start Menu)"; rows with no word use before and after alone.
std::string MenuItemText(const ScreenMenuItem& item) {
    std::string text = item.before;
    if (item.word) {
        text += AdminTextOf(*item.word);
    }
    return text + item.after;
}

// "lab-3" in control mode gives "lab-3 [Control mode]        Ctrl+F12 - Menu"; the tail names the
// key that ClassifyLocalKey maps to OpenMenu.
std::string WindowCaption(std::string_view display_name, bool control) {
    std::string caption(display_name);
    caption += " [";
    caption += AdminTextOf(control ? Text::ControlMode : Text::ViewMode);
    return caption + "]        Ctrl+F12 - Menu";
}

// Top rows sit in the menu itself, so they have no submenu label and get an empty view.
std::string_view MenuGroupText(MenuGroup group) {
    switch (group) {
        case SendKeystroke:
            return AdminTextOf(Text::SendKeystroke);
        case SendCommand:
            return AdminTextOf(Text::SendCommand);
        case ColorDepth:
            return AdminTextOf(Text::ColorDepth);
        case Top:
            return {};
    }
    return {};
}

}  // namespace qvn::admin
