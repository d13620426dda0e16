#include "host/screen/band_compressor.h"

#include <libdeflate.h>

namespace qvn::screen {

BandCompressor::BandCompressor() : compressor_(libdeflate_alloc_compressor(1)) {}

BandCompressor::~BandCompressor() {
    if (compressor_ != nullptr) {
        libdeflate_free_compressor(compressor_);
    }
}

// Grown only: the room is overwritten, never cleared.
uint8_t* BandCompressor::Room(size_t size) {
    if (output_.size() < size) {
        output_.resize(size);
    }
    return output_.data();
}

std::optional<std::span<const uint8_t>> BandCompressor::Compress(const uint8_t* band, size_t size,
                                                                 BandLayout layout) {
    if (screen_deflate_.Analyse(band, size, layout)) {
        // The zlib stream around the deflate data: the header of a 32 KiB
        // window at the fastest level, and the Adler-32 of the band.
        const size_t deflate_size = screen_deflate_.EncodedSize();
        uint8_t* stream = Room(2 + deflate_size + 4);
        stream[0] = 0x78;
        stream[1] = 0x01;
        screen_deflate_.Write(band, stream + 2);
        const uint32_t adler = libdeflate_adler32(1, band, size);
        for (int octet = 0; octet < 4; ++octet) {
            stream[2 + deflate_size + size_t(octet)] = uint8_t(adler >> (24 - 8 * octet));
        }
        return std::span<const uint8_t>(stream, 2 + deflate_size + 4);
    }
    if (compressor_ == nullptr) {
        return std::nullopt;
    }
    const size_t bound = libdeflate_zlib_compress_bound(compressor_, size);
    uint8_t* stream = Room(bound);
    const size_t written = libdeflate_zlib_compress(compressor_, band, size, stream, bound);
    if (written == 0) {
        return std::nullopt;
    }
    return std::span<const uint8_t>(stream, written);
}

}  // namespace qvn::screen
