// Compresses screen bands: each band becomes one complete zlib stream at
// level 1 (header and Adler-32 trailer included). One compressor serves a
// scanner for its whole life and is reset for every band.
//
//   qvn::screen::BandCompressor compressor;
//   std::optional<std::span<const uint8_t>> payload = compressor.Compress(band, size);
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <zlib.h>

#include <optional>
#include <span>
#include <vector>

namespace qvn::screen {

class BandCompressor {
  public:
    BandCompressor();
    ~BandCompressor();

    BandCompressor(const BandCompressor&) = delete;
    BandCompressor& operator=(const BandCompressor&) = delete;

    // The stream, valid until the next call; empty when zlib fails.
    std::optional<std::span<const uint8_t>> Compress(const uint8_t* band, size_t size);

  private:
    z_stream stream_{};
    bool initialised_ = false;
    std::vector<uint8_t> output_;
};

}  // namespace qvn::screen
