// The scanner's fixed grid of 4 x 4 tiles over the screen, the wire layout
// of one tile at a depth, and the ScreenUpdate geometry of a band.
//
//   qvn::screen::TileGrid grid = qvn::screen::MakeTileGrid({1024, 768, 32}, 16);
//   // grid.tile_width 256, grid.tile_height 192, grid.row_stride 512
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "common/protocol/message_header.h"

namespace qvn::screen {

inline constexpr int kTileColumns = 4;
inline constexpr int kTileRows = 4;
inline constexpr int kTileCount = kTileColumns * kTileRows;

// Size and bits per pixel of the screen.
struct ScreenFormat {
    int width = 0;
    int height = 0;
    int bits_per_pixel = 0;

    bool operator==(const ScreenFormat&) const = default;
};

// Stored rows of one tile, first <= last. A tile is stored bottom-up, as
// the wire sends it: stored row 0 is the tile's bottom row on the screen.
struct RowRange {
    int first;
    int last;
};

struct TileGrid {
    int screen_width = 0;
    int screen_height = 0;
    int tile_width = 0;
    int tile_height = 0;
    int depth = 32;  // 8, 16, 24 or 32 bits per pixel on the wire
    size_t row_stride = 0;
    size_t tile_bytes = 0;

    int TileX(int tile_index) const { return (tile_index % kTileColumns) * tile_width; }
    int TileY(int tile_index) const { return (tile_index / kTileColumns) * tile_height; }
};

// A screen extent divided by four and rounded up (1366 -> 342, 1050 -> 263),
// so that four tiles always reach the screen's far edge.
int TileExtent(int screen_extent);

// The grid at a depth; a depth other than 8, 16 or 24 gives 32.
TileGrid MakeTileGrid(const ScreenFormat& format, int depth);

// Depth code of the ScreenUpdate header: 8 -> 0, 16 -> 1, 24 -> 2, else 3.
uint8_t DepthCode(int depth);

// The depth a SetColorDepth byte asks for: 0 -> 8, 1 -> 16, 2 -> 24,
// 3 -> 32; any other value 0, "choose by measurement".
int RequestedDepthFromCode(uint8_t code);

// What a ScreenUpdate header carries besides type and size.
using ScreenUpdateGeometry = protocol::ScreenUpdateGeometry;

}  // namespace qvn::screen
