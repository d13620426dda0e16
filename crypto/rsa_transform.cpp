#include "crypto/rsa_transform.h"

#include <stdlib.h>
#include <string.h>

#include "crypto/bit_string.h"
#include "crypto/fg_int.h"
#include "crypto/montgomery.h"

namespace qvn::crypto {
namespace {

constexpr int kMarkerBits = 3;  // the bits 111 in front of the plaintext

// A zeroed heap buffer for the joined blocks; wiped before it is freed
// because it holds plaintext.
class ScratchOctets {
  public:
    explicit ScratchOctets(uint64_t size)
        : size_(size), octets_(static_cast<uint8_t*>(calloc(size > 0 ? size : 1, 1))) {}
    ScratchOctets(const ScratchOctets&) = delete;
    ScratchOctets& operator=(const ScratchOctets&) = delete;
    ~ScratchOctets() {
        if (octets_ != nullptr) {
            explicit_bzero(octets_, size_);
            free(octets_);
        }
    }

    uint8_t* Data() { return octets_; }
    bool Allocated() const { return octets_ != nullptr; }

  private:
    uint64_t size_;
    uint8_t* octets_;
};

// The modulus of a usable key: odd, 2 to 4096 bits, with a non-empty exponent.
bool LoadModulus(const RsaKey& key, FGInt& modulus) {
    if (key.exponent == nullptr || key.exponent_length <= 0 || key.modulus == nullptr ||
        key.modulus_length <= 0) {
        return false;
    }
    return FGInt::FromOctets(key.modulus, key.modulus_length, modulus) &&
           modulus.BitLength() >= 2 && modulus.IsOdd();
}

bool BuffersUsable(const uint8_t* input, int32_t input_length, const uint8_t* output) {
    return input_length >= 0 && (input != nullptr || input_length == 0) && output != nullptr;
}

// width bits of a bit string, starting at first, as a number.
template <typename BitAt>
FGInt ReadBlock(const BitAt& bit_at, uint64_t first, int width) {
    FGInt value;
    for (int t = 0; t < width; ++t) {
        if (bit_at(first + static_cast<uint64_t>(t))) {
            value.SetBit(width - 1 - t);
        }
    }
    return value;
}

// Blocks of value 0 pass through without exponentiation.
FGInt TransformBlock(const MontgomeryModulus& modulus, const RsaKey& key, const FGInt& value) {
    return value.IsZero() ? FGInt() : modulus.Power(value, key.exponent, key.exponent_length);
}

uint64_t CeilDivide(uint64_t numerator, uint64_t denominator) {
    return (numerator + denominator - 1) / denominator;
}

}  // namespace

int32_t EncryptRsa(const RsaKey& key, const uint8_t* input, int32_t input_length, uint8_t* output) {
    FGInt modulus_value;
    if (!BuffersUsable(input, input_length, output) || !LoadModulus(key, modulus_value)) {
        return 0;
    }
    const int modulus_bits = modulus_value.BitLength();
    const uint64_t block_bits = static_cast<uint64_t>(modulus_bits) - 1;
    const uint64_t framed_bits = 8 * static_cast<uint64_t>(input_length) + kMarkerBits;
    const uint64_t blocks = CeilDivide(framed_bits, block_bits);
    const uint64_t padding = blocks * block_bits - framed_bits;
    const uint64_t joined_bits = blocks * static_cast<uint64_t>(modulus_bits);
    const uint64_t joined_octets = CeilDivide(joined_bits, 8);
    if (joined_octets > INT32_MAX) {
        return 0;
    }
    ScratchOctets joined(joined_octets);
    if (!joined.Allocated()) {
        return 0;
    }
    // Zero padding, the marker, then the input bits.
    const auto framed_bit = [&](uint64_t position) {
        if (position < padding + kMarkerBits) {
            return position >= padding;
        }
        return OctetBit(input, position - padding - kMarkerBits);
    };
    const MontgomeryModulus modulus(modulus_value);
    // The joined blocks are right-aligned, so that dropping whole leading zero
    // octets leaves the significant bits padded to a multiple of 8.
    BitWriter writer(joined.Data(), 8 * joined_octets - joined_bits);
    for (uint64_t block = 0; block < blocks; ++block) {
        const FGInt value = ReadBlock(framed_bit, block * block_bits, static_cast<int>(block_bits));
        writer.PutBits(TransformBlock(modulus, key, value), modulus_bits);
    }
    uint64_t first = 0;
    while (first + 1 < joined_octets && joined.Data()[first] == 0) {
        ++first;
    }
    const uint64_t count = joined_octets - first;
    memcpy(output, joined.Data() + first, count);
    return static_cast<int32_t>(count);
}

int32_t DecryptRsa(const RsaKey& key, const uint8_t* input, int32_t input_length, uint8_t* output) {
    FGInt modulus_value;
    if (!BuffersUsable(input, input_length, output) || !LoadModulus(key, modulus_value)) {
        return 0;
    }
    int32_t first = 0;
    while (first < input_length && input[first] == 0) {
        ++first;
    }
    if (first == input_length) {
        return 0;  // only zero blocks: no marker
    }
    const uint64_t modulus_bits = static_cast<uint64_t>(modulus_value.BitLength());
    const uint64_t block_bits = modulus_bits - 1;
    const uint64_t input_bits = 8 * static_cast<uint64_t>(input_length);
    const uint64_t significant_bits = 8 * static_cast<uint64_t>(input_length - first) -
                                      static_cast<uint64_t>(__builtin_clz(input[first]) - 24);
    const uint64_t blocks = CeilDivide(significant_bits, modulus_bits);
    const uint64_t padded_bits = blocks * modulus_bits;
    // The padded string is the input's last padded_bits bits, zeros in front.
    const auto cipher_bit = [&](uint64_t position) {
        if (position + input_bits < padded_bits) {
            return false;
        }
        return OctetBit(input, position + input_bits - padded_bits);
    };
    // A block comes back as k - 1 bits, or 2 (k - 1) when its value needs k.
    ScratchOctets joined(CeilDivide(blocks * 2 * block_bits, 8));
    if (!joined.Allocated()) {
        return 0;
    }
    const MontgomeryModulus modulus(modulus_value);
    BitWriter writer(joined.Data(), 0);
    for (uint64_t block = 0; block < blocks; ++block) {
        const FGInt value =
            ReadBlock(cipher_bit, block * modulus_bits, static_cast<int>(modulus_bits));
        const FGInt plain = TransformBlock(modulus, key, value);
        const uint64_t bits = plain.IsZero() ? 1 : static_cast<uint64_t>(plain.BitLength());
        writer.PutBits(plain, static_cast<int>(CeilDivide(bits, block_bits) * block_bits));
    }
    const uint64_t joined_bits = writer.Position();
    uint64_t marker = 0;
    while (marker + kMarkerBits <= joined_bits &&
           !(OctetBit(joined.Data(), marker) && OctetBit(joined.Data(), marker + 1) &&
             OctetBit(joined.Data(), marker + 2))) {
        ++marker;
    }
    if (marker + kMarkerBits > joined_bits) {
        return 0;
    }
    const uint64_t rest_bits = joined_bits - marker - kMarkerBits;
    const uint64_t count = CeilDivide(rest_bits, 8);
    // Only input made with the matching key is promised to come back within
    // input_length octets; anything longer is noise that could overrun the
    // caller's buffer.
    if (count > static_cast<uint64_t>(input_length)) {
        return 0;
    }
    memset(output, 0, count);
    BitWriter out(output, 8 * count - rest_bits);
    for (uint64_t bit = 0; bit < rest_bits; ++bit) {
        out.Put(OctetBit(joined.Data(), marker + kMarkerBits + bit));
    }
    return static_cast<int32_t>(count);
}

}  // namespace qvn::crypto
