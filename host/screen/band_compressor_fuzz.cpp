// Compresses arbitrary bands, in any pixel size and row length the first
// three octets give, and inflates them again with zlib: what comes back
// must be the band.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/screen/band_compressor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const qvn::screen::BandLayout layout{size_t(data[0] % 4) + 1,
                                         (size_t(data[1]) | size_t(data[2]) << 8) + 1};
    const uint8_t* band = data + 3;
    const size_t band_size = size - 3;
    static qvn::screen::BandCompressor compressor;
    const auto stream = compressor.Compress(band, band_size, layout);
    if (!stream) {
        __builtin_trap();
    }
    std::vector<uint8_t> inflated(band_size + 1);
    uLongf inflated_size = inflated.size();
    if (uncompress(inflated.data(), &inflated_size, stream->data(), stream->size()) != Z_OK ||
        inflated_size != band_size || !std::equal(band, band + band_size, inflated.begin())) {
        __builtin_trap();
    }
    return 0;
}
