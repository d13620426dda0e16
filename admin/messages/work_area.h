// FitToWorkArea as a pure function: a window larger than the free part of the
// desktop is cut to it, a smaller one is centred in it when asked. On X11 the
// free part is the screen's available geometry (the desktop without panels),
// which the Qt program reads from QScreen::availableGeometry().
//
//   WindowRect placed = FitToWorkArea(window, work_area, /*centre=*/true);
//   widget.setGeometry(placed.left, placed.top, placed.width, placed.height);
#pragma once

namespace qvn::admin {

struct WindowRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowRect&) const = default;
};

// In each direction: a window wider (taller) than the work area takes exactly
// the work area's extent; otherwise, with `centre`, it is centred in it
// (halving toward zero) and without it stays where it is.
WindowRect FitToWorkArea(const WindowRect& window, const WindowRect& work_area, bool centre);

}  // namespace qvn::admin
