// What the main window does to all screen windows at once: tile or cascade
// them within the work area of the first one's screen, and Close All.
//
//   ArrangeScreenWindows(windows, ArrangeMode::TileVertically);
//   CloseAllScreenWindows(windows);
#pragma once

#include <span>

#include "admin/remote_screen/arrange_windows.h"

namespace qvn::admin {

class TRemoteScreen_FRM;

void ArrangeScreenWindows(std::span<TRemoteScreen_FRM* const> windows, ArrangeMode mode);

// Asks every window that is not already closing to close.
void CloseAllScreenWindows(std::span<TRemoteScreen_FRM* const> windows);

}  // namespace qvn::admin
