// Applying one ScreenUpdate to a frame buffer: the band's zlib stream (one
// complete stream per update) is inflated in one call into a band buffer
// reused across updates, rows bottom first and each padded to 4 octets; the
// rows are then placed top-down into the frame, converted to 32 bits and cut
// to the remote screen. Inflating never writes past the band's own size, so a
// stream that would give more or fewer octets than the band's rows is refused
// before the frame is touched. Nothing is allocated per update but the frame
// when the remote screen's size changes and the band buffer when a band is
// larger than any before on that screen.
//
//   ScreenDecoder decoder;  // one per screen, reused for every update
//   DecodeResult result = decoder.Apply(geometry, payload, frame);
//   if (!result.applied) { /* "link's synchronization error" d2 */ }
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "admin/screen/frame_buffer.h"
#include "common/protocol/message_header.h"

struct libdeflate_decompressor;

namespace qvn::admin {

// The largest remote screen the console mirrors (64 Mpixels, 256 MB at 32
// bits; an 8K screen has 33 Mpixels). A larger one is refused as damaged.
inline constexpr size_t kMaxFramePixels = size_t(8192) * 8192;

// Rectangle of the frame that a band changed, clipped to the remote screen.
struct ChangedArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

enum class DecodeFailure {
    None,
    BadGeometry,     // no screen, a band larger than the screen, or a screen too large
    InflateFailed,   // not a complete zlib stream, or no decompressor
    LengthMismatch,  // inflated to other than row stride x band height octets
};

struct DecodeResult {
    bool applied = false;
    DecodeFailure failure = DecodeFailure::None;
    bool frame_resized = false;  // the remote screen changed size: the frame is new and white
    ChangedArea changed;
};

// Bytes of one band row at the depth code (0 = 8, 1 = 16, 2 = 24, 3 = 32
// bits), padded to a multiple of 4.
size_t BandRowStride(int band_width, uint8_t depth_code);

class ScreenDecoder {
  public:
    explicit ScreenDecoder(size_t max_frame_pixels = kMaxFramePixels);
    ~ScreenDecoder();
    ScreenDecoder(const ScreenDecoder&) = delete;
    ScreenDecoder& operator=(const ScreenDecoder&) = delete;

    // Resizes the frame (white) when the remote screen's size differs, then
    // writes the band at (x, y), cut to the remote screen. A damaged band
    // leaves the frame's pixels as they were.
    DecodeResult Apply(const protocol::ScreenUpdateGeometry& geometry,
                       std::span<const uint8_t> payload, FrameBuffer& frame);

  private:
    struct DecompressorDeleter {
        void operator()(libdeflate_decompressor* decompressor) const;
    };

    // Inflates the whole stream into band_rows_, exactly `length` octets.
    DecodeFailure Inflate(std::span<const uint8_t> payload, size_t length);

    const size_t max_frame_pixels_;
    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor_;
    // At most one band of the remote screen: bounded by the screen's size.
    std::vector<uint8_t> band_rows_;
};

}  // namespace qvn::admin
