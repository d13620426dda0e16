/*
 * Tests ScreenDecoder::Apply on bands built by hand and compressed with CompressBand. It covers
 * colour conversion at each depth, bottom-first rows and a white frame after a size change, and
 * clipping at the right and bottom edges. It also covers refusal of damaged input with the frame
 * left as it was, and one decoder reused across band sizes and after a failure.
 */
#include "admin/screen/screen_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "admin/screen/band_testing.h"

namespace qvn::admin {
namespace {

using testing::CompressBand;

// The braces follow the geometry's field order: position, band size, screen size, then depth code;
// the screen defaults to 16 x 8.
protocol::ScreenUpdateGeometry Band(uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                                    uint8_t depth_code, uint16_t screen_width = 16,
                                    uint16_t screen_height = 8) {
    return {x, y, width, height, screen_width, screen_height, depth_code};
}

// Band rows in the wire layout, bottom row first: each row repeats one pixel.
std::vector<uint8_t> UniformRows(int width, int height, uint8_t depth_code,
                                 const std::vector<uint8_t>& pixel) {
    const size_t stride = BandRowStride(width, depth_code);
    std::vector<uint8_t> rows(stride * size_t(height), 0);
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            // The pixel's length must be the depth's octets per pixel; the padding after width
            // pixels stays zero and the decoder never reads it.
            std::copy(pixel.begin(), pixel.end(),
                      rows.begin() + long(row * stride + x * pixel.size()));
        }
    }
    return rows;
}

TEST(ScreenDecoderTest, EachDepthGivesItsColour) {
    // The expectations trace the conversions: 0x7C1F has red 31, green 0 and blue 31, widened to
    // 0xFF00FF; 0x4210 has 16 in each channel, widened to 0x84; and 24-bit 11 22 33 reads as
    // 0x332211.
    const struct {
        const char* name;
        uint8_t depth_code;
        std::vector<uint8_t> wire_pixel;
        uint32_t colour;
    } cases[] = {
        {"8 bits through RGB332", 0, {0xE3}, 0xFF00FF},
        {"8 bits grey", 0, {0x49}, 0x494955},
        {"16 bits widened", 1, {0x1F, 0x7C}, 0xFF00FF},  // X1R5G5B5 = 0x7C1F
        {"16 bits mid", 1, {0x10, 0x42}, 0x848484},
        {"24 bits", 2, {0x11, 0x22, 0x33}, 0x332211},
        {"32 bits", 3, {0x11, 0x22, 0x33, 0x00}, 0x332211},
    };
    for (const auto& test : cases) {
        ScreenDecoder decoder;
        FrameBuffer frame;
        const auto payload = CompressBand(UniformRows(3, 2, test.depth_code, test.wire_pixel));
        // A 3 x 2 band at (4, 2) on a 16 x 8 screen; the new frame differs in size, so the first
        // band resizes it.
        const DecodeResult result =
            decoder.Apply(Band(4, 2, 3, 2, test.depth_code), payload, frame);
        ASSERT_TRUE(result.applied) << test.name;
        EXPECT_TRUE(result.frame_resized) << test.name;
        // The band's corners (4, 2) and (6, 3) take the colour, while (3, 2), (7, 2) and (4, 4),
        // just outside it, stay white.
        EXPECT_EQ(frame.Pixel(4, 2), test.colour) << test.name;
        EXPECT_EQ(frame.Pixel(6, 3), test.colour) << test.name;
        EXPECT_EQ(frame.Pixel(3, 2), kWhitePixel) << test.name;
        EXPECT_EQ(frame.Pixel(7, 2), kWhitePixel) << test.name;
        EXPECT_EQ(frame.Pixel(4, 4), kWhitePixel) << test.name;
    }
}

TEST(ScreenDecoderTest, RowsArriveBottomFirstAndAFrameOfNewSizeStartsWhite) {
    ScreenDecoder decoder;
    FrameBuffer frame;
    // Two rows of one 32-bit pixel: the first stored is the bottom one.
    const std::vector<uint8_t> rows = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00};
    ASSERT_TRUE(decoder.Apply(Band(0, 0, 1, 2, 3, 1024, 768), CompressBand(rows), frame).applied);
    EXPECT_EQ(frame.Width(), 1024);
    EXPECT_EQ(frame.Height(), 768);
    // The first stored word, 0x00FF0000, lands on the bottom row (0, 1) as red; the second,
    // 0x000000FF, lands on the top row.
    EXPECT_EQ(frame.Pixel(0, 1), 0xFF0000u);
    EXPECT_EQ(frame.Pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(frame.Pixel(1023, 767), kWhitePixel);

    const DecodeResult same =
        decoder.Apply(Band(1, 0, 1, 2, 3, 1024, 768), CompressBand(rows), frame);
    // The screen size is the same, so there is no resize and the first band's pixel survives.
    EXPECT_FALSE(same.frame_resized);
    EXPECT_EQ(frame.Pixel(0, 1), 0xFF0000u);

    const DecodeResult resized =
        decoder.Apply(Band(1, 0, 1, 2, 3, 800, 600), CompressBand(rows), frame);
    EXPECT_TRUE(resized.frame_resized);
    // A new size renews the whole frame in white, so even (0, 1), outside this band at x 1, loses
    // its colour.
    EXPECT_EQ(frame.Pixel(0, 1), kWhitePixel);
}

TEST(ScreenDecoderTest, BandsPastTheEdgeAreCutToTheScreen) {
    // A 1366 x 770 screen has tiles of 342 x 193: the last column and row
    // reach two columns and two rows past it.
    for (uint8_t depth_code : {uint8_t(0), uint8_t(1), uint8_t(3)}) {
        ScreenDecoder decoder;
        FrameBuffer frame;
        const std::vector<uint8_t> pixel(depth_code == 0 ? 1 : depth_code == 1 ? 2 : 4, 0);
        const auto payload = CompressBand(UniformRows(342, 193, depth_code, pixel));
        // The band sits at 3 x 342 = 1026 and 3 x 193 = 579.
        const DecodeResult result =
            decoder.Apply(Band(1026, 579, 342, 193, depth_code, 1366, 770), payload, frame);
        ASSERT_TRUE(result.applied) << int(depth_code);
        EXPECT_EQ(result.changed.width, 340);
        EXPECT_EQ(result.changed.height, 191);
        // The screen's last pixel is written black, while (1025, 769), left of the band, stays
        // white.
        EXPECT_EQ(frame.Pixel(1365, 769), 0u);
        EXPECT_EQ(frame.Pixel(1025, 769), kWhitePixel);
    }
}

TEST(ScreenDecoderTest, DamagedUpdatesAreRefused) {
    const auto good_rows = UniformRows(4, 4, 3, {1, 2, 3, 0});
    std::vector<uint8_t> longer = good_rows;
    longer.resize(good_rows.size() + 1);
    std::vector<uint8_t> shorter = good_rows;
    shorter.pop_back();
    std::vector<uint8_t> cut = CompressBand(good_rows);
    // Half a stream is incomplete zlib, hence InflateFailed.
    cut.resize(cut.size() / 2);
    // At stride 16 the band needs 4 x 16 = 64 octets; Inflate stops there, so this stream gives a
    // mismatch rather than 64 MiB of output.
    const std::vector<uint8_t> bomb(64 << 20, 0);  // 64 MiB of zeros for a 4 x 4 band
    const struct {
        const char* name;
        protocol::ScreenUpdateGeometry geometry;
        std::vector<uint8_t> payload;
        DecodeFailure failure;
    } cases[] = {
        {"one octet too many", Band(0, 0, 4, 4, 3), CompressBand(longer),
         DecodeFailure::LengthMismatch},
        {"one octet short", Band(0, 0, 4, 4, 3), CompressBand(shorter),
         DecodeFailure::LengthMismatch},
        {"zlib bomb", Band(0, 0, 4, 4, 3), CompressBand(bomb), DecodeFailure::LengthMismatch},
        {"cut stream", Band(0, 0, 4, 4, 3), cut, DecodeFailure::InflateFailed},
        {"not zlib", Band(0, 0, 4, 4, 3), {1, 2, 3, 4, 5}, DecodeFailure::InflateFailed},
        {"band wider than the screen", Band(0, 0, 17, 1, 3), CompressBand(good_rows),
         DecodeFailure::BadGeometry},
        {"no screen", Band(0, 0, 0, 0, 3, 0, 0), CompressBand({}), DecodeFailure::BadGeometry},
        {"screen too large", Band(0, 0, 4, 4, 3, 65535, 16383), CompressBand(good_rows),
         DecodeFailure::BadGeometry},
    };
    for (const auto& test : cases) {
        ScreenDecoder decoder;
        FrameBuffer frame;
        // Each case starts from a 16 x 8 frame with one pixel drawn, so before holds a real
        // picture.
        ASSERT_TRUE(decoder.Apply(Band(0, 0, 1, 1, 3), CompressBand({9, 9, 9, 0}), frame).applied);
        const std::vector<uint32_t> before = frame.Pixels();
        const DecodeResult result = decoder.Apply(test.geometry, test.payload, frame);
        EXPECT_FALSE(result.applied) << test.name;
        EXPECT_EQ(result.failure, test.failure) << test.name;
        // The whole-vector comparison catches any pixel that the refused band wrote.
        EXPECT_EQ(frame.Pixels(), before) << test.name << ": the frame changed";
    }
}

TEST(ScreenDecoderTest, ADecoderIsReusedForBandsOfOtherSizesAndAfterAFailure) {
    ScreenDecoder decoder;
    FrameBuffer frame;
    ASSERT_TRUE(
        decoder.Apply(Band(0, 0, 4, 4, 3), CompressBand(UniformRows(4, 4, 3, {7, 7, 7, 0})), frame)
            .applied);
    // Three raw octets are no zlib stream, and this failure must not spoil the next band.
    EXPECT_FALSE(decoder.Apply(Band(0, 0, 1, 1, 3), std::vector<uint8_t>{9, 9, 9}, frame).applied);
    // A smaller band after a larger one: its rows, bottom first, and nothing
    // left over from the larger band.
    const std::vector<uint8_t> rows = {1, 2, 3, 0, 4, 5, 6, 0};
    ASSERT_TRUE(decoder.Apply(Band(0, 0, 1, 2, 3), CompressBand(rows), frame).applied);
    // The 1 x 2 band's stride is 4, so only the first 8 of the 64 buffered octets count, and
    // stored row 4 5 6 0 goes on top as 0x060504.
    EXPECT_EQ(frame.Pixel(0, 0), 0x060504u);
    EXPECT_EQ(frame.Pixel(0, 1), 0x030201u);
    // Its neighbours keep the 4 x 4 band's 0x070707.
    EXPECT_EQ(frame.Pixel(1, 0), 0x070707u);
    EXPECT_EQ(frame.Pixel(0, 2), 0x070707u);
}

}  // namespace
}  // namespace qvn::admin
