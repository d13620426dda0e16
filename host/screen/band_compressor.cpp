#include "host/screen/band_compressor.h"

namespace qvn::screen {

BandCompressor::BandCompressor() {
    initialised_ = deflateInit(&stream_, Z_BEST_SPEED) == Z_OK;
}

BandCompressor::~BandCompressor() {
    if (initialised_) {
        deflateEnd(&stream_);
    }
}

std::optional<std::span<const uint8_t>> BandCompressor::Compress(const uint8_t* band, size_t size) {
    if (!initialised_ || size > UINT32_MAX || deflateReset(&stream_) != Z_OK) {
        return std::nullopt;
    }
    // deflateBound is enough for one Z_FINISH call; the loop only guards
    // against a zlib that needs more.
    output_.resize(deflateBound(&stream_, static_cast<uLong>(size)));
    stream_.next_in = const_cast<Bytef*>(band);
    stream_.avail_in = static_cast<uInt>(size);
    stream_.next_out = output_.data();
    stream_.avail_out = static_cast<uInt>(output_.size());
    for (;;) {
        const int result = deflate(&stream_, Z_FINISH);
        if (result == Z_STREAM_END) {
            return std::span<const uint8_t>(output_.data(), stream_.total_out);
        }
        if (result != Z_OK && result != Z_BUF_ERROR) {
            return std::nullopt;
        }
        const size_t written = stream_.total_out;
        output_.resize(output_.size() + 256);
        stream_.next_out = output_.data() + written;
        stream_.avail_out = static_cast<uInt>(output_.size() - written);
    }
}

}  // namespace qvn::screen
