#include "host/screen/tile_grid.h"

#include <algorithm>

#include "host/screen/wire_pixels.h"

namespace qvn::screen {

// Rounding to the nearest integer rounds up wherever the quotient has a
// fraction of .75, or .5 with an odd whole part; where it would round down,
// four tiles would leave the last columns or rows unsent, so the extent is
// always rounded up.
int TileExtent(int screen_extent) {
    return std::max(1, (screen_extent + kTileColumns - 1) / kTileColumns);
}

TileGrid MakeTileGrid(const ScreenFormat& format, int depth) {
    TileGrid grid;
    grid.screen_width = format.width;
    grid.screen_height = format.height;
    grid.tile_width = TileExtent(format.width);
    grid.tile_height = TileExtent(format.height);
    grid.depth = (depth == 8 || depth == 16 || depth == 24) ? depth : 32;
    grid.row_stride = WireRowStride(grid.tile_width, grid.depth);
    grid.tile_bytes = grid.row_stride * static_cast<size_t>(grid.tile_height);
    return grid;
}

uint8_t DepthCode(int depth) {
    switch (depth) {
        case 8:
            return 0;
        case 16:
            return 1;
        case 24:
            return 2;
        default:
            return 3;
    }
}

int RequestedDepthFromCode(uint8_t code) {
    constexpr int kDepths[] = {8, 16, 24, 32};
    return code < 4 ? kDepths[code] : 0;
}

}  // namespace qvn::screen
