// ArrangeScreenWindows as a pure function: the outer rectangles that tiling
// or cascading would give a number of screen windows inside the work area,
// the way a multiple-document frame arranges its children (tiles in columns
// whose last one takes the remainder; a cascade that steps down by a title
// bar and starts again at the top when it would leave the area).
//
//   std::vector<WindowRect> places =
//       ArrangeScreenWindows(ArrangeMode::TileVertically, 3, work_area, /*cascade_step=*/24);
#pragma once

#include <vector>

#include "admin/messages/work_area.h"

namespace qvn::admin {

enum class ArrangeMode {
    TileHorizontally,  // wide windows stacked from top to bottom
    TileVertically,    // tall windows side by side
    Cascade,
};

// One rectangle per window, in the order the windows are given; the first
// is the top-left one. cascade_step: how far each cascaded window moves right
// and down (a title bar and its frame).
std::vector<WindowRect> ArrangeScreenWindows(ArrangeMode mode, int count,
                                             const WindowRect& work_area, int cascade_step);

}  // namespace qvn::admin
