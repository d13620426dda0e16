#include "host/screen/band_compressor.h"

#include <libdeflate.h>

namespace qvn::screen {

BandCompressor::BandCompressor() : compressor_(libdeflate_alloc_compressor(1)) {}

BandCompressor::~BandCompressor() {
    if (compressor_ != nullptr) {
        libdeflate_free_compressor(compressor_);
    }
}

std::optional<std::span<const uint8_t>> BandCompressor::Compress(const uint8_t* band, size_t size) {
    if (compressor_ == nullptr) {
        return std::nullopt;
    }
    // Grown only: the room is overwritten, never cleared.
    const size_t bound = libdeflate_zlib_compress_bound(compressor_, size);
    if (output_.size() < bound) {
        output_.resize(bound);
    }
    const size_t written =
        libdeflate_zlib_compress(compressor_, band, size, output_.data(), output_.size());
    if (written == 0) {
        return std::nullopt;
    }
    return std::span<const uint8_t>(output_.data(), written);
}

}  // namespace qvn::screen
