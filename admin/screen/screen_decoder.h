// Applying one ScreenUpdate to a frame buffer: the band's zlib stream is
// inflated row by row (bottom row first, each row padded to 4 octets) straight
// into the frame at 32 bits, through one row of scratch for the other depths
// and for rows cut by the screen's edge. Nothing is allocated per update but
// the frame when the remote screen's size changes; a stream that would give
// more or fewer octets than the band's rows is refused.
//
//   ScreenDecoder decoder;  // one per screen, reused for every update
//   DecodeResult result = decoder.Apply(geometry, payload, frame);
//   if (!result.applied) { /* "link's synchronization error" d2 */ }
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "admin/screen/frame_buffer.h"
#include "common/protocol/message_header.h"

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
    InflateFailed,   // not a complete zlib stream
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
    // writes the band at (x, y), cut to the remote screen. On a failure the
    // rows written before it stay; the connection ends anyway.
    DecodeResult Apply(const protocol::ScreenUpdateGeometry& geometry,
                       std::span<const uint8_t> payload, FrameBuffer& frame);

  private:
    // Inflates exactly `length` octets; false with the failure otherwise.
    bool InflateInto(uint8_t* destination, size_t length, DecodeFailure& failure);
    // True when the stream ends without a further octet.
    bool StreamEndsHere(DecodeFailure& failure);

    const size_t max_frame_pixels_;
    z_stream stream_{};
    bool stream_ready_ = false;
    bool stream_ended_ = false;
    std::vector<uint8_t> scratch_row_;
};

}  // namespace qvn::admin
