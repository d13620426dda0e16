// Chooses the capture depth by timing: the cheapest of the depths that make
// sense for the screen and the console wins.
//
//   int depth = qvn::screen::ChooseDepth(source, format, console_platform);  // 8, 16, 24 or 32
#pragma once

#include <stdint.h>

#include "host/screen/screen_source.h"

namespace qvn::screen {

// Platform number of the Windows NT family in the console's Hello.
inline constexpr uint16_t kPlatformNtFamily = 2;

// Times two captures of the top rows of the top-left tile at each candidate
// depth, from the deepest down, and returns the depth of the fastest that the
// console may use; ties keep the lower depth. The timings stay with the
// source for the next call on the same screen format. The captures come from
// one snapshot where the source takes snapshots, so that the conversion into
// each depth is timed, not the screen's reply. 8 bits is a choice only for a
// console of the NT family; the deepest candidate is the one that holds the
// screen's bits per pixel.
int ChooseDepth(ScreenSource& source, const ScreenFormat& format, uint16_t console_platform);

}  // namespace qvn::screen
