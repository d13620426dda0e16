// Compresses screen bands: each band becomes one complete zlib stream
// (header and Adler-32 trailer included), which any inflater reads. Bands of
// runs or of noise go through ScreenDeflate; the others through libdeflate's
// fastest level, which compresses screen content about as well as zlib's
// level 1 in a third of the time or less. One compressor serves a scanner
// for its whole life.
//
//   qvn::screen::BandCompressor compressor;
//   std::optional<std::span<const uint8_t>> payload =
//       compressor.Compress(band, size, {4, row_stride});
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <optional>
#include <span>
#include <vector>

#include "host/screen/screen_deflate.h"

struct libdeflate_compressor;

namespace qvn::screen {

class BandCompressor {
  public:
    BandCompressor();
    ~BandCompressor();

    BandCompressor(const BandCompressor&) = delete;
    BandCompressor& operator=(const BandCompressor&) = delete;

    // The stream, valid until the next call; empty when compression fails.
    std::optional<std::span<const uint8_t>> Compress(const uint8_t* band, size_t size,
                                                     BandLayout layout);

  private:
    uint8_t* Room(size_t size);

    ScreenDeflate screen_deflate_;
    libdeflate_compressor* compressor_;
    std::vector<uint8_t> output_;
};

}  // namespace qvn::screen
