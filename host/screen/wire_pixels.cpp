/*
 * Converts a captured screen image into a tile's wire rows at 8, 16, 24 or 32 bits.
 * ConvertToWireRows picks a reader for the layout: DirectPixelReader for 32-bit little-endian B,
 * G, R, unused, or GeneralPixelReader, which assembles each pixel from its bytes in the layout's
 * byte order and scales each channel mask to 8 bits. ConvertWith turns the run-time depth into a
 * template argument, and ConvertAtDepth writes the rows bottom-up, copying bytes for the direct
 * layout at 24 and 32 bits and packing each pixel through WritePixel otherwise. Rows and columns
 * beyond the image, and the padding up to the row stride, are zeroed.
 */
#include "host/screen/wire_pixels.h"

#include <string.h>

#include <algorithm>
#include <bit>
#include <type_traits>

namespace qvn::screen {
namespace {

// One colour channel of a screen pixel, widened or narrowed to 8 bits.
struct Channel {
    // Mask 0xF800 gives shift 11 and 5 bits; an empty mask gives 0 bits, so Extract returns 0.
    explicit Channel(uint32_t mask)
        : shift(mask == 0 ? 0 : std::countr_zero(mask)), bits(std::popcount(mask)), mask(mask) {}

    uint8_t Extract(uint32_t pixel) const {
        if (bits == 0) {
            return 0;
        }
        const uint32_t value = (pixel & mask) >> shift;
        // Wider channels keep their top 8 bits: a 10-bit value of 1023 becomes 1023 >> 2 = 255.
        if (bits >= 8) {
            return static_cast<uint8_t>(value >> (bits - 8));
        }
        // Narrower channels are scaled to 0..255 with rounding: a 5-bit value of 16 gives (16 *
        // 255 + 15) / 31 = 132, and 31 gives 255.
        const uint32_t maximum = (1u << bits) - 1;
        return static_cast<uint8_t>((value * 255 + maximum / 2) / maximum);
    }

    int shift;
    int bits;
    uint32_t mask;
};

// The usual little-endian 24-bit colour screen: B, G, R, unused.
bool IsDirectLayout(const ScreenPixelLayout& layout) {
    return layout.bits_per_pixel == 32 && !layout.most_significant_first &&
           layout.red_mask == 0xFF0000 && layout.green_mask == 0x00FF00 &&
           layout.blue_mask == 0x0000FF;
}

// Reads 0xRRGGBB from any 16- or 32-bit layout.
class GeneralPixelReader {
  public:
    explicit GeneralPixelReader(const ScreenPixelLayout& layout)
        : bytes_(layout.bits_per_pixel / 8),
          msb_first_(layout.most_significant_first),
          red_(layout.red_mask),
          green_(layout.green_mask),
          blue_(layout.blue_mask) {}

    uint32_t operator()(const uint8_t* row, int x) const {
        const uint8_t* octets = row + static_cast<size_t>(x) * bytes_;
        uint32_t pixel = 0;
        for (int index = 0; index < bytes_; ++index) {
            // With most significant first, the first byte lands on top: bytes 0x12, 0x34 read as
            // 0x1234, otherwise as 0x3412.
            const int shift = msb_first_ ? 8 * (bytes_ - 1 - index) : 8 * index;
            pixel |= uint32_t{octets[index]} << shift;
        }
        return (uint32_t{red_.Extract(pixel)} << 16) | (uint32_t{green_.Extract(pixel)} << 8) |
               blue_.Extract(pixel);
    }

  private:
    int bytes_;
    bool msb_first_;
    Channel red_;
    Channel green_;
    Channel blue_;
};

struct DirectPixelReader {
    uint32_t operator()(const uint8_t* row, int x) const {
        uint32_t pixel;
        // memcpy reads the four bytes with no alignment requirement; the mask drops the unused top
        // byte.
        memcpy(&pixel, row + static_cast<size_t>(x) * 4, sizeof pixel);
        return pixel & 0xFFFFFF;
    }
};

template <int Depth>
void WritePixel(uint8_t* row, int x, uint32_t rgb) {
    const uint8_t red = static_cast<uint8_t>(rgb >> 16);
    const uint8_t green = static_cast<uint8_t>(rgb >> 8);
    const uint8_t blue = static_cast<uint8_t>(rgb);
    if constexpr (Depth == 32) {
        uint8_t* pixel = row + static_cast<size_t>(x) * 4;
        pixel[0] = blue;
        pixel[1] = green;
        pixel[2] = red;
        pixel[3] = 0;
    } else if constexpr (Depth == 24) {
        uint8_t* pixel = row + static_cast<size_t>(x) * 3;
        pixel[0] = blue;
        pixel[1] = green;
        pixel[2] = red;
    } else if constexpr (Depth == 16) {
        // Five bits per channel as 0RRRRRGGGGGBBBBB, stored low byte first: white becomes 0x7FFF,
        // written as 0xFF, 0x7F.
        const uint16_t packed =
            static_cast<uint16_t>(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
        row[static_cast<size_t>(x) * 2] = static_cast<uint8_t>(packed);
        row[static_cast<size_t>(x) * 2 + 1] = static_cast<uint8_t>(packed >> 8);
    } else {
        row[x] = Rgb332Index(red, green, blue);
    }
}

// A row of the usual screen at 32 or 24 bits is its own bytes: B, G, R with
// the unused byte cleared or dropped, no colour arithmetic per pixel.
template <int Depth>
void CopyDirectRow(const uint8_t* in, uint8_t* out, int columns) {
    if constexpr (Depth == 32) {
        // Keeps the three colour bytes of two pixels at once and clears each pixel's fourth byte.
        static constexpr uint8_t kColourBytes[8] = {0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0};
        uint64_t mask;
        memcpy(&mask, kColourBytes, sizeof mask);
        int x = 0;
        for (; x + 2 <= columns; x += 2) {
            uint64_t two;
            memcpy(&two, in + static_cast<size_t>(x) * 4, sizeof two);
            two &= mask;
            memcpy(out + static_cast<size_t>(x) * 4, &two, sizeof two);
        }
        // With an odd column count, the last pixel is copied alone.
        if (x < columns) {
            memcpy(out + static_cast<size_t>(x) * 4, in + static_cast<size_t>(x) * 4, 3);
            out[static_cast<size_t>(x) * 4 + 3] = 0;
        }
    } else {
        // Four bytes at a time; the fourth is overwritten by the next pixel.
        for (int x = 0; x + 1 < columns; ++x) {
            memcpy(out + static_cast<size_t>(x) * 3, in + static_cast<size_t>(x) * 4, 4);
        }
        // The last pixel copies only three bytes, so nothing is written after the row's colour
        // bytes.
        if (columns > 0) {
            const size_t last = static_cast<size_t>(columns - 1);
            memcpy(out + last * 3, in + last * 4, 3);
        }
    }
}

template <int Depth, typename PixelReader>
void ConvertAtDepth(const PixelReader& read, const CapturedImage& image, const WireTile& tile) {
    // Columns are limited to the image as well: on a 1366-wide screen the last tile is 342 columns
    // wide but covers only 340 screen columns, and the rest of its row is zeroed below.
    const int rows = std::min(image.height, tile.tile_height);
    const int columns = std::max(0, std::min(image.width, tile.tile_width));
    // At 24 bits, 340 columns write 1020 bytes of a 1028-byte stride, leaving 8 bytes to clear.
    const size_t written = static_cast<size_t>(columns) * Depth / 8;
    for (int y = 0; y < tile.tile_height; ++y) {
        // Image row y goes to stored row tile_height - 1 - y, so the tile's top row on the screen
        // is stored last.
        uint8_t* out =
            tile.octets + static_cast<size_t>(tile.tile_height - 1 - y) * tile.row_stride;
        // Rows beyond the image are black.
        if (y >= rows) {
            memset(out, 0, tile.row_stride);
            continue;
        }
        const uint8_t* in = image.pixels + static_cast<size_t>(y) * image.row_bytes;
        // A byte copy only fits the direct layout at 24 and 32 bits; 8 and 16 bits need each pixel
        // packed.
        if constexpr (std::is_same_v<PixelReader, DirectPixelReader> && Depth >= 24) {
            CopyDirectRow<Depth>(in, out, columns);
        } else {
            for (int x = 0; x < columns; ++x) {
                WritePixel<Depth>(out, x, read(in, x));
            }
        }
        memset(out + written, 0, tile.row_stride - written);
    }
}

template <typename PixelReader>
void ConvertWith(const PixelReader& read, const CapturedImage& image, const WireTile& tile,
                 int depth) {
    // Any depth other than 8, 16 or 24 is written at 32, as MakeTileGrid does.
    switch (depth) {
        case 8:
            ConvertAtDepth<8>(read, image, tile);
            break;
        case 16:
            ConvertAtDepth<16>(read, image, tile);
            break;
        case 24:
            ConvertAtDepth<24>(read, image, tile);
            break;
        default:
            ConvertAtDepth<32>(read, image, tile);
            break;
    }
}

}  // namespace

size_t WireRowStride(int width, int depth) {
    // Rounds each row up to whole 32-bit words: 342 pixels at 24 bits give 1028 bytes, and 256 at
    // 16 bits give 512.
    return ((static_cast<size_t>(width) * depth + 31) / 32) * 4;
}

void ConvertToWireRows(const ScreenPixelLayout& layout, const CapturedImage& image,
                       const WireTile& tile, int depth) {
    if (IsDirectLayout(layout)) {
        ConvertWith(DirectPixelReader{}, image, tile, depth);
    } else {
        ConvertWith(GeneralPixelReader(layout), image, tile, depth);
    }
}

}  // namespace qvn::screen
