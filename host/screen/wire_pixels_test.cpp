#include "host/screen/wire_pixels.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/screen/tile_grid.h"

namespace qvn::screen {
namespace {

TEST(TileGridTest, TilesCoverTheScreenWithTheWireRowStride) {
    struct Case {
        int screen_width, screen_height, depth;
        int tile_width, tile_height;
        size_t row_stride, tile_bytes;
    };
    const Case cases[] = {
        {1024, 768, 16, 256, 192, 512, 98304},
        {1024, 768, 32, 256, 192, 1024, 196608},
        {1366, 768, 24, 342, 192, 1028, 197376},
        {1366, 768, 8, 342, 192, 344, 66048},
        {1680, 1050, 16, 420, 263, 840, 220920},
        {1025, 769, 32, 257, 193, 1028, 198404},
        {2, 1, 8, 1, 1, 4, 4},
    };
    for (const Case& entry : cases) {
        const TileGrid grid =
            MakeTileGrid({entry.screen_width, entry.screen_height, 32}, entry.depth);
        EXPECT_EQ(grid.tile_width, entry.tile_width) << entry.screen_width;
        EXPECT_EQ(grid.tile_height, entry.tile_height) << entry.screen_height;
        EXPECT_EQ(grid.row_stride, entry.row_stride) << entry.screen_width << " " << entry.depth;
        EXPECT_EQ(grid.tile_bytes, entry.tile_bytes) << entry.screen_width << " " << entry.depth;
        EXPECT_GE(grid.tile_width * kTileColumns, entry.screen_width);
        EXPECT_GE(grid.tile_height * kTileRows, entry.screen_height);
    }
}

TEST(TileGridTest, DepthCodesBothWays) {
    EXPECT_EQ(DepthCode(8), 0);
    EXPECT_EQ(DepthCode(16), 1);
    EXPECT_EQ(DepthCode(24), 2);
    EXPECT_EQ(DepthCode(32), 3);
    EXPECT_EQ(MakeTileGrid({1024, 768, 32}, 12).depth, 32);
    const int requested[] = {8, 16, 24, 32, 0, 0};
    const uint8_t codes[] = {0, 1, 2, 3, 4, 255};
    for (size_t index = 0; index < 6; ++index) {
        EXPECT_EQ(RequestedDepthFromCode(codes[index]), requested[index]);
    }
}

// A 3 x 2 capture in a 4 x 3 tile: rows bottom-up, the column and row beyond
// the capture black, padding zero.
TEST(WirePixelsTest, ConvertsToEveryWireLayoutBottomUp) {
    // The unused top byte of a screen pixel never reaches the wire.
    const uint32_t pixels[] = {0x00FF0000, 0x0000FF00, 0x000000FF,  //
                               0x00FFFFFF, 0xAB102030, 0x00808080};
    const CapturedImage image{reinterpret_cast<const uint8_t*>(pixels), 3, 2, 12};
    struct Case {
        int depth;
        std::vector<uint8_t> tile;
    };
    const Case
        cases[] =
            {
                {32, {0,    0,    0,    0, 0,    0,    0,    0,    0,    0,    0,
                      0,    0,    0,    0, 0,  // beyond the capture
                      0xFF, 0xFF, 0xFF, 0, 0x30, 0x20, 0x10, 0,    0x80, 0x80, 0x80,
                      0,    0,    0,    0, 0,    0,    0,    0xFF, 0,    0,    0xFF,
                      0,    0,    0xFF, 0, 0,    0,    0,    0,    0,    0}},
                {24, {0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0,
                      0xFF, 0xFF, 0xFF, 0x30, 0x20, 0x10, 0x80, 0x80, 0x80, 0, 0, 0,
                      0,    0,    0xFF, 0,    0xFF, 0,    0xFF, 0,    0,    0, 0, 0}},
                {16, {0,    0,    0, 0, 0,    0,    0,    0,    0xFF, 0x7F, 0x86, 0x08,
                      0x10, 0x42, 0, 0, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0,    0}},
                {8, {0, 0, 0, 0, 0xFF, 0x04, 0x92, 0, 0xE0, 0x1C, 0x03, 0}},
            };
    for (const Case& entry : cases) {
        const size_t stride = WireRowStride(4, entry.depth);
        std::vector<uint8_t> tile(stride * 3, 0xAA);
        ConvertToWireRows(ScreenPixelLayout{}, image, {tile.data(), 4, 3, stride}, entry.depth);
        EXPECT_EQ(tile, entry.tile) << entry.depth;
    }
}

TEST(WirePixelsTest, ReadsOtherScreenLayouts) {
    struct Case {
        const char* name;
        ScreenPixelLayout layout;
        std::vector<uint8_t> pixel;
    };
    const Case cases[] = {
        {"16 bits 565", {16, false, 0xF800, 0x07E0, 0x001F}, {0x1F, 0xF8}},     // red + blue
        {"16 bits 565 MSB", {16, true, 0xF800, 0x07E0, 0x001F}, {0xF8, 0x1F}},  // red + blue
        {"32 bits MSB", {32, true, 0xFF0000, 0x00FF00, 0x0000FF}, {0, 0xFF, 0, 0xFF}},
        {"32 bits BGR", {32, false, 0x0000FF, 0x00FF00, 0xFF0000}, {0xFF, 0, 0xFF, 0}},
    };
    for (const Case& entry : cases) {
        const CapturedImage image{entry.pixel.data(), 1, 1, entry.pixel.size()};
        uint8_t tile[4] = {1, 1, 1, 1};
        ConvertToWireRows(entry.layout, image, {tile, 1, 1, 4}, 32);
        EXPECT_EQ(tile[0], 0xFF) << entry.name;  // blue
        EXPECT_EQ(tile[1], 0x00) << entry.name;  // green
        EXPECT_EQ(tile[2], 0xFF) << entry.name;  // red
        EXPECT_EQ(tile[3], 0x00) << entry.name;
    }
}

TEST(WirePixelsTest, Rgb332TableSpreadsEachChannelOverTheFullRange) {
    const auto& table = Rgb332Table();
    struct Case {
        uint8_t index;
        Rgb colour;
    };
    for (const Case& entry :
         {Case{0x00, {0, 0, 0}}, Case{0xFF, {255, 255, 255}}, Case{0xE0, {255, 0, 0}},
          Case{0x1C, {0, 255, 0}}, Case{0x03, {0, 0, 255}}, Case{0x49, {73, 73, 85}},
          Case{0x92, {146, 146, 170}}}) {
        EXPECT_EQ(table[entry.index].red, entry.colour.red) << int{entry.index};
        EXPECT_EQ(table[entry.index].green, entry.colour.green) << int{entry.index};
        EXPECT_EQ(table[entry.index].blue, entry.colour.blue) << int{entry.index};
    }
    for (int index = 0; index < 256; ++index) {
        const Rgb colour = table[index];
        EXPECT_EQ(Rgb332Index(colour.red, colour.green, colour.blue), index);
    }
}

}  // namespace
}  // namespace qvn::screen
