// Conversion of captured screen pixels into the wire's bitmap layouts: rows
// bottom-up, each padded to 4 bytes; 32 bits B,G,R,0; 24 bits B,G,R; 16 bits
// little-endian X1R5G5B5; 8 bits an index into the fixed RGB332 table.
//
//   qvn::screen::ConvertToWireRows(layout, captured, {width, height, stride}, tile, 32);
//   uint8_t index = qvn::screen::Rgb332Index(0xFF, 0x80, 0x00);
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <array>

#include "common/rgb332.h"

namespace qvn::screen {

// How the X server stores a ZPixmap pixel of the screen.
struct ScreenPixelLayout {
    int bits_per_pixel = 32;  // 16 or 32
    bool most_significant_first = false;
    uint32_t red_mask = 0xFF0000;
    uint32_t green_mask = 0x00FF00;
    uint32_t blue_mask = 0x0000FF;
};

// Captured pixels, rows top-down.
struct CapturedImage {
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    size_t row_bytes = 0;
};

// A tile in the wire layout: row_stride bytes per row, tile_height rows,
// first stored row = bottom row of the tile.
struct WireTile {
    uint8_t* octets = nullptr;
    int tile_width = 0;
    int tile_height = 0;
    size_t row_stride = 0;
};

// Bytes of one wire row of the given width and depth (8, 16, 24 or 32).
size_t WireRowStride(int width, int depth);

// Writes the image into the tile at its top-left corner. Where the image is
// smaller than the tile (the tile reaches past the screen edge) the tile is
// black; padding bytes are zero.
void ConvertToWireRows(const ScreenPixelLayout& layout, const CapturedImage& image,
                       const WireTile& tile, int depth);

// The 8-bit table both ends share (common/rgb332.h).
using qvn::Rgb;
using qvn::Rgb332Index;
using qvn::Rgb332Table;

}  // namespace qvn::screen
