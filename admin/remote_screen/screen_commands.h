// The commands of a remote screen window: the F12 keys handled locally in
// every mode, and the menu that Ctrl+F12 opens, as one table of items with
// their identifiers, texts, shortcuts, conditions, marks and commands.
//
//   LocalKey key = ClassifyLocalKey(platform::VK_F12, {.shift = true});  // ToggleControl
//   for (const ScreenMenuItem& item : kScreenMenu) {
//       if (MenuItemShown(item, host)) { ... MenuItemText(item) ... MenuItemMarked(item, marks) }
//   }
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "admin/messages/lingvo_lib.h"

namespace qvn::admin {

struct KeyModifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

enum class LocalKey {
    None,              // not a local key: the Host's, in control mode
    ToggleScreenMode,  // F12
    ToggleControl,     // Shift+F12
    ToggleStretching,  // Alt+F12
    OpenMenu,          // Ctrl+F12
    CtrlAltDel,        // Ctrl+Alt+F12
};

LocalKey ClassifyLocalKey(uint8_t virtual_key, KeyModifiers modifiers);

// Where an item sits: the top level or one of the three submenus.
enum class MenuGroup { Top, SendKeystroke, SendCommand, ColorDepth };

enum class MenuCommand {
    SpecialAction,  // queue kind 130 with the value
    PowerCommand,   // send the message type of the value
    SetColorDepth,  // SetColorDepth with the value; depth choice
    ViewMode,
    ControlMode,
    WindowMode,
    FullScreenMode,
    ToggleStretching,
    Close,
};

enum class MenuCondition {
    Always,
    HostNtService,     // the Host runs on the NT family as a service
    HostNt,            // the Host runs on the NT family
    HostAndConsoleNt,  // both ends on the NT family
    OwnPopupMenuOnly,  // the close item; here the menu is always the own one
};

struct ScreenMenuItem {
    int id;
    MenuGroup group;
    // The label: before + the catalogue's word (when there is one) + after.
    const char* before;
    std::optional<AdminText> word;
    const char* after;
    const char* shortcut;  // shown at the right; empty for none
    bool separator_before;
    MenuCondition condition;
    MenuCommand command;
    int value;         // action code, message type or SetColorDepth code
    int depth_choice;  // DepthChoice of a colour depth item
    int width;         // owner-drawn width in pixels
};

inline constexpr int kMenuItemHeight = 17;
inline constexpr int kMenuItemCtrlAltDel = 1036;
inline constexpr int kMenuItemEightBit = 1031;

// Every item, submenu items grouped, in the order the menu shows them.
std::span<const ScreenMenuItem> ScreenMenuItems();
const ScreenMenuItem* FindScreenMenuItem(int id);

// What the Host reported in its Welcome.
struct HostFacts {
    uint8_t platform = 0;  // 1 = 9x family, 2 = NT family
    bool is_service = false;
};

bool MenuItemShown(const ScreenMenuItem& item, HostFacts host);

struct WindowModes {
    bool full_screen = false;
    bool control = false;
    bool stretching = false;
    int depth_choice = 0;
};

bool MenuItemMarked(const ScreenMenuItem& item, const WindowModes& modes);

std::string MenuItemText(const ScreenMenuItem& item);

// "<display name> [Control mode]        Ctrl+F12 - Menu" (or View mode).
std::string WindowCaption(std::string_view display_name, bool control);
// The label of a group's submenu; empty for the top level.
std::string_view MenuGroupText(MenuGroup group);

}  // namespace qvn::admin
