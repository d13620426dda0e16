// Test support: band rows compressed the way the Host's scanner sends them.
//
//   std::vector<uint8_t> payload = CompressBand({0x30, 0x20, 0x10, 0});  // one 32-bit pixel
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace qvn::admin::testing {

// One complete zlib stream at level 1.
inline std::vector<uint8_t> CompressBand(const std::vector<uint8_t>& rows) {
    uLongf size = compressBound(uLong(rows.size()));
    std::vector<uint8_t> stream(size);
    compress2(stream.data(), &size, rows.data(), uLong(rows.size()), 1);
    stream.resize(size);
    return stream;
}

}  // namespace qvn::admin::testing
