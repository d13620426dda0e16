// Bit-level access to octet strings, most significant bit of octet 0 first:
// the order in which the RSA framing reads and writes its blocks.
//
//   qvn::crypto::BitWriter writer(zeroed_buffer, first_bit);
//   writer.PutBits(value, width);
#pragma once

#include <stdint.h>

#include "crypto/fg_int.h"

namespace qvn::crypto {

inline bool OctetBit(const uint8_t* octets, uint64_t index) {
    return ((octets[index >> 3] >> (7 - (index & 7))) & 1) != 0;
}

// Writes bits into a buffer that starts out all zero.
class BitWriter {
  public:
    BitWriter(uint8_t* octets, uint64_t first_bit) : octets_(octets), position_(first_bit) {}

    void Put(bool bit) {
        if (bit) {
            octets_[position_ >> 3] |= static_cast<uint8_t>(0x80u >> (position_ & 7));
        }
        ++position_;
    }

    // The lowest width bits of the value, most significant first.
    void PutBits(const FGInt& value, int width) {
        for (int bit = width - 1; bit >= 0; --bit) {
            Put(value.Bit(bit));
        }
    }

    uint64_t Position() const { return position_; }

  private:
    uint8_t* octets_;
    uint64_t position_;
};

}  // namespace qvn::crypto
