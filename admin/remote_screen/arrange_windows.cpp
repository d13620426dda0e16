/*
 * Computes the outer rectangles for tiling or cascading a number of windows in a work area. Tiling
 * lays windows out column by column, and the last column takes however many windows are left, with
 * its row height recomputed. Cascading offsets each window by a fixed step and cycles back to the
 * start after a number of steps set by the area's height.
 */
#include "admin/remote_screen/arrange_windows.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qvn::admin {
namespace {

std::vector<WindowRect> Tile(bool horizontal, int count, const WindowRect& area) {
    // The floor of the square root is at least 1 for count >= 1, which the caller guarantees. For
    // count 5: rows 2, columns 2, and the last column gets 5 - 2 = 3 rows.
    int rows = static_cast<int>(std::sqrt(static_cast<double>(count)));
    int columns = count / rows;
    // Swapping turns e.g. 3 windows from one row of three side by side into one column of three
    // stacked windows.
    if (horizontal) {
        std::swap(rows, columns);
    }
    std::vector<WindowRect> places;
    // Integer division leaves any remainder pixels unused at the right and bottom.
    const int width = area.width / columns;
    int height = area.height / rows;
    int placed = 0;
    for (int column = 0; column < columns; ++column) {
        // Only the last column recomputes its row count and height, so the windows that don't
        // divide evenly end up there.
        if (column == columns - 1) {
            rows = count - placed;
            height = area.height / rows;
        }
        for (int row = 0; row < rows; ++row, ++placed) {
            places.push_back({area.left + column * width, area.top + row * height, width, height});
        }
    }
    return places;
}

std::vector<WindowRect> Cascade(int count, const WindowRect& area, int step) {
    // A step of at least 1 keeps the division below away from zero.
    step = std::max(step, 1);
    // For a height of 300 and step 24: 300 / 72 = 4, so the offsets cycle through 0, 24, 48, 72,
    // 96 and then restart.
    const int restart_after = area.height / (3 * step);
    // Each window is three steps smaller than the area, but never below 1.
    const int width = std::max(area.width - 3 * step, 1);
    const int height = std::max(area.height - 3 * step, 1);
    std::vector<WindowRect> places;
    for (int index = 0; index < count; ++index) {
        const int offset = step * (index % (restart_after + 1));
        places.push_back({area.left + offset, area.top + offset, width, height});
    }
    return places;
}

}  // namespace

std::vector<WindowRect> ArrangeScreenWindows(ArrangeMode mode, int count,
                                             const WindowRect& work_area, int cascade_step) {
    // This also keeps Tile from taking the square root of zero and dividing by zero rows.
    if (count <= 0) {
        return {};
    }
    if (mode == ArrangeMode::Cascade) {
        return Cascade(count, work_area, cascade_step);
    }
    return Tile(mode == ArrangeMode::TileHorizontally, count, work_area);
}

}  // namespace qvn::admin
