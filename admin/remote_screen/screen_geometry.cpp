/*
 * Computes, from plain sizes and rectangles, where a remote screen window draws bands and which
 * remote pixel the pointer is over. It also works out the window's size when the first image
 * arrives or the remote size changes, how its scroll bars are set and what F12 switches to. Each
 * function is pure and returns a struct for the caller to apply. Scaling goes through
 * RoundHalfToEven in 64-bit arithmetic, and window placement goes through FitToWorkArea.
 * NeededLayout chooses between the two layout functions.
 */
#include "admin/remote_screen/screen_geometry.h"

namespace qvn::admin {
namespace {

constexpr int kLargestWireCoordinate = 65535;

// value * target / source with halves rounded to even; the product is formed in 64 bits so large
// screens cannot overflow int, and a source of 0 yields 0.
int Scale(int value, int target, int source) {
    return static_cast<int>(RoundHalfToEven(int64_t{value} * target, source));
}

WindowRect WithFrame(int left, int top, Size client, FrameExtent frame) {
    return {left, top, client.width + frame.width, client.height + frame.height};
}

bool SmallerInBothDirections(Size size, Size than) {
    return size.width < than.width && size.height < than.height;
}

bool CoversClient(Size client, Size remote) {
    return client.width >= remote.width && client.height >= remote.height;
}

}  // namespace

// Division truncates toward zero, so a negative numerator is first moved to floor division with a
// remainder in 0..denominator-1. Take -5/2: quotient -2 and remainder -1 become -3 and 1. Twice
// the remainder equals 2 and -3 is odd, so the result is -2.
int64_t RoundHalfToEven(int64_t numerator, int64_t denominator) {
    if (denominator <= 0) {
        return 0;
    }
    int64_t quotient = numerator / denominator;
    int64_t remainder = numerator % denominator;
    if (remainder < 0) {
        remainder += denominator;
        --quotient;
    }
    const int64_t twice = remainder * 2;
    if (twice > denominator || (twice == denominator && quotient % 2 != 0)) {
        ++quotient;
    }
    return quotient;
}

// Each field is scaled on its own, so width is not scaled right minus left. Scaling 8 down to 4, a
// band at 3 that is 3 wide gets left 2 (1.5 rounds to even) and width 2 + 1 = 3.
WindowRect StretchedBandRectangle(Size client, Size remote, const WindowRect& band) {
    return {Scale(band.left, client.width, remote.width),
            Scale(band.top, client.height, remote.height),
            Scale(band.width, client.width, remote.width) + 1,
            Scale(band.height, client.height, remote.height) + 1};
}

Point ScrolledBandPosition(const WindowRect& band, Point scroll) {
    return {band.left - scroll.x, band.top - scroll.y};
}

// Negative window positions are refused before mapping. The 64-bit result is checked against the
// wire range: with scroll 65500, window x 35 gives 65535 but 36 is dropped.
std::optional<Point> RemotePointerPosition(const PointerMapping& mapping, Point window) {
    if (window.x < 0 || window.y < 0) {
        return std::nullopt;
    }
    const int64_t x = mapping.stretching ? RoundHalfToEven(int64_t{window.x} * mapping.remote.width,
                                                           mapping.client.width)
                                         : int64_t{window.x} + mapping.scroll.x;
    const int64_t y =
        mapping.stretching
            ? RoundHalfToEven(int64_t{window.y} * mapping.remote.height, mapping.client.height)
            : int64_t{window.y} + mapping.scroll.y;
    if (x < 0 || y < 0 || x > kLargestWireCoordinate || y > kLargestWireCoordinate) {
        return std::nullopt;
    }
    return Point{static_cast<int>(x), static_cast<int>(y)};
}

Size MaximumTrackSize(Size remote, FrameExtent frame) {
    return {remote.width + frame.width, remote.height + frame.height};
}

FirstLayout LayOutFirstImage(const WindowPlacement& stored, Size remote, FrameExtent frame,
                             const WindowRect& work_area) {
    FirstLayout layout;
    layout.placement = stored;
    // A stored size counts when either dimension is nonzero. A maximized placement still gets
    // remote + frame, written into placement so the caller has a size to keep.
    const bool use_stored = (stored.width != 0 || stored.height != 0) && !stored.maximized;
    if (!use_stored) {
        layout.placement.width = remote.width + frame.width;
        layout.placement.height = remote.height + frame.height;
    }
    const WindowRect wanted{layout.placement.left, layout.placement.top, layout.placement.width,
                            layout.placement.height};
    // A computed size is centred in the work area; a stored rectangle is fitted without centring.
    layout.window = FitToWorkArea(wanted, work_area, /*centre=*/!use_stored);
    layout.maximum_track = MaximumTrackSize(remote, frame);
    layout.maximize = stored.maximized;
    layout.stretching = stored.stretched;
    return layout;
}

// While visible, any change from the laid-out remote size needs a size change. While hidden,
// laid_out_remote is ignored, and a size change is needed only when the remote screen is narrower
// or shorter than the client area.
LayoutNeed NeededLayout(bool laid_out, bool visible, Size laid_out_remote, Size remote,
                        Size client) {
    if (!laid_out) {
        return LayoutNeed::FirstImage;
    }
    const bool changed_while_shown = visible && laid_out_remote != remote;
    const bool smaller_while_hidden =
        !visible && (remote.width < client.width || remote.height < client.height);
    return changed_while_shown || smaller_while_hidden ? LayoutNeed::SizeChange : LayoutNeed::None;
}

SizeChangeLayout LayOutSizeChange(bool full_screen, Size remote, Size console_screen,
                                  FrameExtent frame, const WindowRect& work_area) {
    SizeChangeLayout layout;
    // Full screen stays borderless unless the remote is smaller than the console both ways, so
    // 1280x800 on a 1280x1024 console stays full screen.
    layout.bordered = !full_screen || SmallerInBothDirections(remote, console_screen);
    layout.maximum_track = MaximumTrackSize(remote, frame);
    layout.window = layout.bordered
                        ? FitToWorkArea(WithFrame(0, 0, remote, frame), work_area, /*centre=*/true)
                        : WindowRect{0, 0, console_screen.width, console_screen.height};
    return layout;
}

// Window mode needs bars only when the client does not cover the remote. In full screen, positions
// always reset. An equal remote needs nothing, a remote larger both ways gets bars, and any other
// size hands over to a bordered window. Each maximum is the hidden extent plus the bar or panel:
// 1024x768 in 800x600 gives 240 and 184.
ScrollBars ArrangeScrollBars(bool full_screen, bool stretching, Size client, Size remote,
                             Size console_screen, ScrollBarExtent bars) {
    ScrollBars result;
    const auto show_unless_stretching = [&] {
        result.shown = !stretching;
        if (result.shown) {
            result.horizontal_maximum = remote.width - client.width + bars.vertical_bar_width;
            result.vertical_maximum = remote.height - client.height + bars.bottom_panel_height;
        }
    };
    if (!full_screen) {
        if (CoversClient(client, remote)) {
            result.reset_positions = true;
        } else {
            show_unless_stretching();
        }
        return result;
    }
    result.reset_positions = true;
    if (console_screen == remote) {
        return result;
    }
    if (SmallerInBothDirections(console_screen, remote)) {
        show_unless_stretching();
    } else {
        result.switch_to_border = true;
    }
    return result;
}

ScreenModeSwitch SwitchScreenMode(bool full_screen, Size current_window, Size remote,
                                  Size console_screen, FrameExtent frame,
                                  const WindowRect& work_area) {
    // Leaving full screen keeps the current outer size, moved to the origin, then centred and cut
    // by FitToWorkArea.
    if (full_screen) {
        const WindowRect at_origin{0, 0, current_window.width, current_window.height};
        return {false, FitToWorkArea(at_origin, work_area, /*centre=*/true)};
    }
    // Entering full screen needs the remote at least as large as the console both ways. Otherwise
    // the window goes to 0,0 with a client area the size of the remote, not fitted to the work
    // area.
    const bool remote_covers_console =
        remote.width >= console_screen.width && remote.height >= console_screen.height;
    if (remote_covers_console) {
        return {true, {0, 0, console_screen.width, console_screen.height}};
    }
    return {false, WithFrame(0, 0, remote, frame)};
}

}  // namespace qvn::admin
