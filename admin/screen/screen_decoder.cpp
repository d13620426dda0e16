#include "admin/screen/screen_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/little_endian.h"
#include "common/rgb332.h"

namespace qvn::admin {
namespace {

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
            for (int x = 0; x < count; ++x) {
                frame[x] = LoadLittleEndian<uint32_t>(wire + 4 * x) & 0x00FFFFFF;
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
    const size_t bits = size_t(band_width) * size_t(kBitsOfDepthCode[depth_code & 3]);
    return (bits + 31) / 32 * 4;
}

ScreenDecoder::ScreenDecoder(size_t max_frame_pixels) : max_frame_pixels_(max_frame_pixels) {
    stream_ready_ = inflateInit(&stream_) == Z_OK;
}

ScreenDecoder::~ScreenDecoder() {
    if (stream_ready_) {
        inflateEnd(&stream_);
    }
}

DecodeResult ScreenDecoder::Apply(const protocol::ScreenUpdateGeometry& geometry,
                                  std::span<const uint8_t> payload, FrameBuffer& frame) {
    DecodeResult result;
    if (!GeometryUsable(geometry, max_frame_pixels_)) {
        result.failure = DecodeFailure::BadGeometry;
        return result;
    }
    if (!stream_ready_ || inflateReset(&stream_) != Z_OK) {
        result.failure = DecodeFailure::InflateFailed;
        return result;
    }
    if (frame.Width() != geometry.screen_width || frame.Height() != geometry.screen_height) {
        frame.Resize(geometry.screen_width, geometry.screen_height);
        result.frame_resized = true;
    }
    stream_.next_in = const_cast<Bytef*>(payload.data());
    stream_.avail_in = static_cast<uInt>(payload.size());
    stream_ended_ = false;

    const uint8_t depth = geometry.depth_code & 3;
    const size_t stride = BandRowStride(geometry.band_width, depth);
    const int visible_width =
        std::max(0, std::min<int>(geometry.x + geometry.band_width, frame.Width()) - geometry.x);
    const bool whole_rows = depth == 3 && visible_width == geometry.band_width;
    if (scratch_row_.size() < stride) {
        scratch_row_.resize(stride);
    }
    // Stream order is bottom row first.
    for (int row = geometry.band_height - 1; row >= 0; --row) {
        const int y = geometry.y + row;
        const bool visible = y < frame.Height() && visible_width > 0;
        uint8_t* target = visible && whole_rows
                              ? reinterpret_cast<uint8_t*>(frame.Row(y) + geometry.x)
                              : scratch_row_.data();
        if (!InflateInto(target, stride, result.failure)) {
            return result;
        }
        if (visible && !whole_rows) {
            ConvertRow(scratch_row_.data(), depth, visible_width, frame.Row(y) + geometry.x);
        }
    }
    if (!StreamEndsHere(result.failure)) {
        return result;
    }
    result.applied = true;
    const int visible_height =
        std::max(0, std::min<int>(geometry.y + geometry.band_height, frame.Height()) - geometry.y);
    if (visible_width > 0 && visible_height > 0) {
        result.changed = {geometry.x, geometry.y, visible_width, visible_height};
    }
    return result;
}

bool ScreenDecoder::InflateInto(uint8_t* destination, size_t length, DecodeFailure& failure) {
    stream_.next_out = destination;
    stream_.avail_out = static_cast<uInt>(length);
    while (stream_.avail_out > 0) {
        if (stream_ended_) {
            failure = DecodeFailure::LengthMismatch;  // the stream ended short
            return false;
        }
        const int status = inflate(&stream_, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            stream_ended_ = true;
        } else if (status != Z_OK) {
            failure = DecodeFailure::InflateFailed;  // damaged, or cut off
            return false;
        }
    }
    return true;
}

bool ScreenDecoder::StreamEndsHere(DecodeFailure& failure) {
    if (stream_ended_) {
        return true;
    }
    uint8_t probe = 0;
    stream_.next_out = &probe;
    stream_.avail_out = 1;
    const int status = inflate(&stream_, Z_NO_FLUSH);
    if (status == Z_STREAM_END && stream_.avail_out == 1) {
        return true;
    }
    failure = stream_.avail_out == 0 ? DecodeFailure::LengthMismatch : DecodeFailure::InflateFailed;
    return false;
}

}  // namespace qvn::admin
