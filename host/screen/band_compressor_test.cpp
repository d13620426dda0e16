#include "host/screen/band_compressor.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

namespace qvn::screen {
namespace {

// What a console gets back with zlib, or nothing when zlib refuses it.
std::optional<std::vector<uint8_t>> Inflate(std::span<const uint8_t> stream, size_t size) {
    std::vector<uint8_t> band(size + 1);
    uLongf inflated = band.size();
    if (uncompress(band.data(), &inflated, stream.data(), stream.size()) != Z_OK) {
        return std::nullopt;
    }
    band.resize(inflated);
    return band;
}

struct BandPicture {
    const char* name;
    BandLayout layout;
    std::vector<uint8_t> octets;
};

// Rows of `width` pixels: a background, a stretch of noise from
// noise_from to noise_to, and text-like strokes every `stroke` pixels
// (0: none).
std::vector<uint8_t> Draw(BandLayout layout, size_t rows, size_t noise_from, size_t noise_to,
                          size_t stroke, uint32_t seed) {
    std::mt19937 generator(seed);
    std::vector<uint8_t> octets(layout.row_stride * rows);
    const size_t width = layout.row_stride / layout.pixel_size;
    for (size_t row = 0; row < rows; ++row) {
        for (size_t column = 0; column < width; ++column) {
            uint32_t pixel = 0x003A6EA5;
            if (column >= noise_from && column < noise_to) {
                pixel = generator() & 0xFFFFFF;
            } else if (stroke != 0 && (column + row / 3) % stroke < 2 && row % 7 < 5) {
                pixel = 0x00101010 * uint32_t(1 + (column + row) % 3);
            }
            for (size_t octet = 0; octet < layout.pixel_size; ++octet) {
                octets[row * layout.row_stride + column * layout.pixel_size + octet] =
                    uint8_t(pixel >> (8 * octet));
            }
        }
    }
    return octets;
}

std::vector<BandPicture> Pictures() {
    return {
        {"one colour, 32 bits", {4, 1920}, Draw({4, 1920}, 270, 0, 0, 0, 1)},
        {"one colour, 24 bits", {3, 1440}, Draw({3, 1440}, 270, 0, 0, 0, 1)},
        {"noise in the middle, 32 bits", {4, 1920}, Draw({4, 1920}, 204, 140, 340, 0, 2)},
        {"noise in the middle, 16 bits", {2, 960}, Draw({2, 960}, 204, 140, 340, 0, 3)},
        {"noise everywhere, 8 bits", {1, 480}, Draw({1, 480}, 50, 0, 480, 0, 4)},
        {"text-like strokes, 32 bits", {4, 1920}, Draw({4, 1920}, 100, 0, 0, 9, 5)},
        {"strokes beside noise, 24 bits", {3, 1440}, Draw({3, 1440}, 100, 300, 480, 11, 6)},
        {"rows wider than the window", {4, 40000}, Draw({4, 40000}, 3, 100, 200, 0, 7)},
        {"one octet", {4, 1920}, {0x42}},
        {"two pixels", {4, 8}, {1, 2, 3, 0, 1, 2, 3, 0}},
    };
}

TEST(BandCompressorTest, EveryBandComesBackWholeThroughZlib) {
    BandCompressor compressor;
    for (const BandPicture& picture : Pictures()) {
        SCOPED_TRACE(picture.name);
        const auto stream =
            compressor.Compress(picture.octets.data(), picture.octets.size(), picture.layout);
        ASSERT_TRUE(stream);
        EXPECT_EQ(Inflate(*stream, picture.octets.size()), picture.octets);
    }
}

// The two encoders against each other: the run-and-row encoder must not
// lose against the general one on what it takes, and bands it does not take
// keep the general one's size.
TEST(BandCompressorTest, BandsAreNoLargerThanTheGeneralCompressorMakesThem) {
    ScreenDeflate screen_deflate;
    for (const BandPicture& picture : Pictures()) {
        SCOPED_TRACE(picture.name);
        const uLong size = uLong(picture.octets.size());
        std::vector<uint8_t> general(compressBound(size));
        uLongf general_size = general.size();
        ASSERT_EQ(compress2(general.data(), &general_size, picture.octets.data(), size, 1), Z_OK);

        BandCompressor compressor;
        const auto stream = compressor.Compress(picture.octets.data(), size, picture.layout);
        ASSERT_TRUE(stream);
        EXPECT_LE(double(stream->size()), 1.05 * double(general_size) + 16);
    }
    // Noise is taken, and so is one colour; text-like strokes are not.
    const auto taken = [&](const BandPicture& picture) {
        return screen_deflate.Analyse(picture.octets.data(), picture.octets.size(), picture.layout);
    };
    const std::vector<BandPicture> pictures = Pictures();
    EXPECT_TRUE(taken(pictures[0]));
    EXPECT_TRUE(taken(pictures[2]));
    EXPECT_FALSE(taken(pictures[5]));
}

}  // namespace
}  // namespace qvn::screen
