/*
 * Fits a window into the work area one axis at a time. The same rule serves the horizontal and
 * vertical extents, and the two results are joined back into a rectangle.
 */
#include "admin/messages/work_area.h"

namespace qvn::admin {
namespace {

struct Extent {
    int start;
    int length;
};

Extent FitExtent(Extent window, Extent area, bool centre) {
    // Only a strictly larger window is cut. An equal one falls through and, when centred, lands
    // exactly on the area's start.
    if (area.length < window.length) {
        return area;
    }
    if (centre) {
        // For example, a 400-wide window in a 964-wide area starting at 60 gives 60 + 564 / 2 =
        // 342.
        return {area.start + (area.length - window.length) / 2, window.length};
    }
    return window;
}

}  // namespace

WindowRect FitToWorkArea(const WindowRect& window, const WindowRect& work_area, bool centre) {
    const Extent horizontal =
        FitExtent({window.left, window.width}, {work_area.left, work_area.width}, centre);
    const Extent vertical =
        FitExtent({window.top, window.height}, {work_area.top, work_area.height}, centre);
    return {horizontal.start, vertical.start, horizontal.length, vertical.length};
}

}  // namespace qvn::admin
