// Where a remote screen window draws, scrolls and stands: the band rectangle
// with and without stretching, the pointer's remote position, the layout when
// the first image arrives or the remote screen changes size, the scroll bars
// after a resize and the switch between window and full-screen mode. Pure
// functions of sizes, so the Qt window only applies what they return.
//
//   WindowRect band = StretchedBandRectangle({512, 384}, {1024, 768}, {256, 0, 256, 192});
//   // band == {128, 0, 129, 97}
#pragma once

#include <cstdint>
#include <optional>

#include "admin/messages/work_area.h"

namespace qvn::admin {

struct Size {
    int width = 0;
    int height = 0;

    bool operator==(const Size&) const = default;
};

struct Point {
    int x = 0;
    int y = 0;

    bool operator==(const Point&) const = default;
};

// numerator / denominator taken to the nearest integer, halves to even; 0 for
// a denominator of 0 or less.
int64_t RoundHalfToEven(int64_t numerator, int64_t denominator);

// The window's rectangle for a band of the remote screen while stretching:
// each edge scaled to the client area, one pixel wider and higher so that
// neighbouring bands leave no gap.
WindowRect StretchedBandRectangle(Size client, Size remote, const WindowRect& band);

// The band's window position without stretching.
Point ScrolledBandPosition(const WindowRect& band, Point scroll);

struct PointerMapping {
    bool stretching = false;
    Size client;
    Size remote;
    Point scroll;
};

// The remote pixel under a window position; empty for a negative window
// position or a result outside 0..65535, which is not sent.
std::optional<Point> RemotePointerPosition(const PointerMapping& mapping, Point window);

// What a stored placement of the Host's window holds (WindowLeft ...
// WindowStretched in the address book).
struct WindowPlacement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
    bool stretched = false;

    bool operator==(const WindowPlacement&) const = default;
};

// The window's outer size less its client area's: the frame and title.
using FrameExtent = Size;

Size MaximumTrackSize(Size remote, FrameExtent frame);

struct FirstLayout {
    WindowRect window;          // outer rectangle
    WindowPlacement placement;  // the stored placement, with a computed size stored
    bool maximize = false;
    bool stretching = false;
    Size maximum_track;
};

// The first image: the stored size when there is one and the window was not
// maximized, else the size that shows the whole remote screen, centred; then
// fitted into the work area.
FirstLayout LayOutFirstImage(const WindowPlacement& stored, Size remote, FrameExtent frame,
                             const WindowRect& work_area);

enum class LayoutNeed { None, FirstImage, SizeChange };

// laid_out: a first layout happened already. laid_out_remote: the remote size
// it (or the last change) used.
LayoutNeed NeededLayout(bool laid_out, bool visible, Size laid_out_remote, Size remote,
                        Size client);

struct SizeChangeLayout {
    bool bordered = true;  // false: stays full screen
    WindowRect window;     // outer rectangle
    Size maximum_track;
};

// A new remote size: full screen keeps no border only while the remote
// screen is not smaller than the console screen in both directions; a
// bordered window takes the remote size as client area, centred in the work
// area; a borderless one covers the console screen.
SizeChangeLayout LayOutSizeChange(bool full_screen, Size remote, Size console_screen,
                                  FrameExtent frame, const WindowRect& work_area);

struct ScrollBars {
    bool shown = false;
    int horizontal_maximum = 0;
    int vertical_maximum = 0;
    bool reset_positions = false;   // both positions go to 0
    bool switch_to_border = false;  // full screen gives way to a sizeable window
};

struct ScrollBarExtent {
    int vertical_bar_width = 16;
    int bottom_panel_height = 16;
};

// The scroll bars after the window's client area changed size.
ScrollBars ArrangeScrollBars(bool full_screen, bool stretching, Size client, Size remote,
                             Size console_screen, ScrollBarExtent bars = {});

struct ScreenModeSwitch {
    bool full_screen = false;
    WindowRect window;  // outer rectangle
};

// F12: full screen gives a sizeable window fitted into the work area;
// window mode becomes full screen only when the remote screen is at least as
// large as the console screen in both directions, and otherwise moves to the
// top-left corner with the remote screen's size as client area.
ScreenModeSwitch SwitchScreenMode(bool full_screen, Size current_window, Size remote,
                                  Size console_screen, FrameExtent frame,
                                  const WindowRect& work_area);

}  // namespace qvn::admin
