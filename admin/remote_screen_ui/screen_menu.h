// The menu a remote screen window opens on Ctrl+F12, built from the table of
// its items: the close item, the three submenus, the modes and stretching,
// with the items the Host's facts allow and the current modes marked.
//
//   std::optional<int> id = ChooseFromScreenMenu(window, position, host, modes);
#pragma once

#include <QPoint>
#include <optional>

#include "admin/remote_screen/screen_commands.h"

class QMenu;
class QWidget;

namespace qvn::admin {

// Fills an empty menu; each action's data is its item identifier.
void FillScreenMenu(QMenu& menu, HostFacts host, const WindowModes& modes);

// Shows the menu at a global position and waits for a choice.
std::optional<int> ChooseFromScreenMenu(QWidget* parent, QPoint at, HostFacts host,
                                        const WindowModes& modes);

}  // namespace qvn::admin
