/*
 * Turns one screen-update band into frame pixels. Apply checks the geometry, then has Inflate
 * decompress the whole zlib stream with libdeflate into band_rows_. Only after an exact-length
 * result does it resize the frame and copy the visible part of the band, taking stored rows from
 * the bottom up and converting each with ConvertRow to 0xRRGGBB words. The decompressor and the
 * band buffer are reused by every call on one decoder.
 */
#include "admin/screen/screen_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include <libdeflate.h>

#include "common/little_endian.h"
#include "common/rgb332.h"

namespace qvn::admin {
namespace {

// Indexed with depth_code & 3, so every code picks one of the four depths.
constexpr int kBitsOfDepthCode[] = {8, 16, 24, 32};

constexpr uint32_t PackRgb(uint32_t red, uint32_t green, uint32_t blue) {
    return (red << 16) | (green << 8) | blue;
}

constexpr std::array<uint32_t, 256> MakePaletteColours() {
    std::array<uint32_t, 256> colours{};
    for (size_t index = 0; index < colours.size(); ++index) {
        const Rgb colour = Rgb332Table()[index];
        colours[index] = PackRgb(colour.red, colour.green, colour.blue);
    }
    return colours;
}

constexpr std::array<uint32_t, 256> kPaletteColours = MakePaletteColours();

// A 5-bit channel widened to 8 bits, as the Host's 16-bit pixels are shown.
constexpr uint32_t Widen5(uint32_t value) {
    // Repeats the top three bits in the low ones: 31 gives 248 | 7 = 255, 16 gives 128 | 4 = 132,
    // and 0 stays 0.
    return (value << 3) | (value >> 2);
}

// Converts `count` pixels of one wire row at the depth code into the frame.
void ConvertRow(const uint8_t* wire, uint8_t depth_code, int count, uint32_t* frame) {
    switch (depth_code) {
        case 0:
            for (int x = 0; x < count; ++x) {
                frame[x] = kPaletteColours[wire[x]];
            }
            break;
        case 1:
            for (int x = 0; x < count; ++x) {
                // Pixels are little-endian 16-bit words with red in bits 10 to 14, green in 5 to 9
                // and blue in 0 to 4, and the top bit is ignored; 0x7C1F gives 0xFF00FF.
                const uint32_t pixel = LoadLittleEndian<uint16_t>(wire + 2 * x);
                frame[x] = PackRgb(Widen5((pixel >> 10) & 31), Widen5((pixel >> 5) & 31),
                                   Widen5(pixel & 31));
            }
            break;
        case 2:
            for (int x = 0; x < count; ++x) {
                const uint8_t* pixel = wire + 3 * x;
                frame[x] = PackRgb(pixel[2], pixel[1], pixel[0]);
            }
            break;
        default:
            // 32-bit pixels are little-endian words with blue in the low octet; both branches keep
            // their top octet as sent.
            if constexpr (std::endian::native == std::endian::little) {
                std::memcpy(frame, wire, size_t(count) * 4);  // already the frame's layout
            } else {
                for (int x = 0; x < count; ++x) {
                    frame[x] = LoadLittleEndian<uint32_t>(wire + 4 * x);
                }
            }
            break;
    }
}

bool GeometryUsable(const protocol::ScreenUpdateGeometry& geometry, size_t max_frame_pixels) {
    const size_t screen_pixels = size_t(geometry.screen_width) * geometry.screen_height;
    return geometry.screen_width > 0 && geometry.screen_height > 0 &&
           screen_pixels <= max_frame_pixels && geometry.band_width <= geometry.screen_width &&
           geometry.band_height <= geometry.screen_height;
}

}  // namespace

size_t BandRowStride(int band_width, uint8_t depth_code) {
    // Width 3 at 24 bits is 72 bits, and (72 + 31) / 32 = 3 words, so 12 octets; width 342 at 8
    // bits is 2736 bits, 86 words, so 344 octets.
    const size_t bits = size_t(band_width) * size_t(kBitsOfDepthCode[depth_code & 3]);
    return (bits + 31) / 32 * 4;
}

void ScreenDecoder::DecompressorDeleter::operator()(libdeflate_decompressor* decompressor) const {
    libdeflate_free_decompressor(decompressor);
}

ScreenDecoder::ScreenDecoder(size_t max_frame_pixels)
    : max_frame_pixels_(max_frame_pixels), decompressor_(libdeflate_alloc_decompressor()) {}

ScreenDecoder::~ScreenDecoder() = default;

DecodeResult ScreenDecoder::Apply(const protocol::ScreenUpdateGeometry& geometry,
                                  std::span<const uint8_t> payload, FrameBuffer& frame) {
    DecodeResult result;
    if (!GeometryUsable(geometry, max_frame_pixels_)) {
        result.failure = DecodeFailure::BadGeometry;
        return result;
    }
    const bool new_size =
        frame.Width() != geometry.screen_width || frame.Height() != geometry.screen_height;
    if (new_size) {
        band_rows_ = {};  // the band buffer follows the screen it serves
    }
    const uint8_t depth = geometry.depth_code & 3;
    const size_t stride = BandRowStride(geometry.band_width, depth);
    // The frame is not touched until the stream inflates to exactly the band's size, so a damaged
    // band keeps the old frame and its size.
    result.failure = Inflate(payload, stride * geometry.band_height);
    if (result.failure != DecodeFailure::None) {
        return result;
    }
    if (new_size) {
        frame.Resize(geometry.screen_width, geometry.screen_height);
        result.frame_resized = true;
    }
    // The extents are clipped and never negative: a 342-wide band at x 1026 on a 1366-wide screen
    // keeps 1366 - 1026 = 340 columns, and a band starting past the edge keeps 0.
    const int visible_width =
        std::max(0, std::min<int>(geometry.x + geometry.band_width, frame.Width()) - geometry.x);
    const int visible_height =
        std::max(0, std::min<int>(geometry.y + geometry.band_height, frame.Height()) - geometry.y);
    // The band's rows are stored bottom row first.
    const uint8_t* bottom_row = band_rows_.data() + stride * (geometry.band_height - 1);
    for (int row = 0; row < visible_height && visible_width > 0; ++row) {
        // Frame row y + r takes stored row band_height - 1 - r.
        ConvertRow(bottom_row - stride * row, depth, visible_width,
                   frame.Row(geometry.y + row) + geometry.x);
    }
    result.applied = true;
    if (visible_width > 0 && visible_height > 0) {
        // A band wholly off screen still counts as applied but leaves changed all zeros.
        result.changed = {geometry.x, geometry.y, visible_width, visible_height};
    }
    return result;
}

DecodeFailure ScreenDecoder::Inflate(std::span<const uint8_t> payload, size_t length) {
    if (!decompressor_) {
        return DecodeFailure::InflateFailed;
    }
    // The buffer only grows, so a smaller band reuses it and writes only its first length octets;
    // a size of at least one keeps data() on storage when length is 0.
    if (band_rows_.size() < length || band_rows_.empty()) {
        band_rows_.resize(std::max<size_t>(length, 1));
    }
    // libdeflate writes at most `length` octets: a longer stream stops there
    // as INSUFFICIENT_SPACE, whatever its size claims.
    size_t inflated = 0;
    const libdeflate_result status = libdeflate_zlib_decompress(
        decompressor_.get(), payload.data(), payload.size(), band_rows_.data(), length, &inflated);
    switch (status) {
        case LIBDEFLATE_SUCCESS:
            // A stream that ends early reports success with fewer octets, and that is a mismatch
            // too.
            return inflated == length ? DecodeFailure::None : DecodeFailure::LengthMismatch;
        case LIBDEFLATE_INSUFFICIENT_SPACE:
            return DecodeFailure::LengthMismatch;
        default:
            return DecodeFailure::InflateFailed;
    }
}

}  // namespace qvn::admin
