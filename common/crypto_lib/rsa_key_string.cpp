/*
 * Parses and builds RSA key strings whose first two octets give the exponent and modulus lengths,
 * and counts the significant bits of big-endian numbers. From a modulus bit count and an input
 * length it derives the most octets the library's RSA transforms may write. The bounds are
 * computed in int64 and are empty when the result would not fit the library's int32 lengths.
 */
#include "common/crypto_lib/rsa_key_string.h"

#include <bit>
#include <limits>

namespace qvn::crypto_lib {
namespace {

// The length octets count octets 0 and 1; the numbers follow them.
constexpr size_t kLengthOctets = 2;

// The library takes lengths as int32, so neither an input nor a bound may exceed this.
constexpr int64_t kMaxLibraryLength = std::numeric_limits<int32_t>::max();

int64_t DivideRoundingUp(int64_t dividend, int64_t divisor) {
    // Example: 13 bits over 8 gives (13 + 7) / 8 = 2 octets.
    return (dividend + divisor - 1) / divisor;
}

// Bit counts stay far inside int64 for inputs of up to 2^31 octets.
std::optional<int32_t> OctetsFromBits(int64_t bits) {
    const int64_t octets = DivideRoundingUp(bits, 8);
    if (octets > kMaxLibraryLength) {
        return std::nullopt;
    }
    return int32_t(octets);
}

bool BoundApplies(int32_t modulus_bits, size_t input_length) {
    // With fewer than 2 bits, the enciphering block size k - 1 would be zero.
    return modulus_bits >= 2 && input_length <= size_t(kMaxLibraryLength);
}

}  // namespace

std::optional<RSAKeyParts> CutKeyString(const OctetString& key_string) {
    if (key_string.size() < kLengthOctets) {
        return std::nullopt;
    }
    const auto* octets = reinterpret_cast<const uint8_t*>(key_string.data());
    // Each length is one octet, so neither number can be longer than 255 octets.
    const size_t exponent_length = octets[0];
    const size_t modulus_length = octets[1];
    if (exponent_length == 0 || modulus_length == 0 ||
        key_string.size() < kLengthOctets + exponent_length + modulus_length) {
        return std::nullopt;
    }
    return RSAKeyParts{
        .exponent = {octets + kLengthOctets, exponent_length},
        .modulus = {octets + kLengthOctets + exponent_length, modulus_length},
    };
}

OctetString MakeKeyString(std::span<const uint8_t> exponent, std::span<const uint8_t> modulus) {
    OctetString key_string;
    key_string.reserve(kLengthOctets + exponent.size() + modulus.size());
    key_string.push_back(char(exponent.size()));
    key_string.push_back(char(modulus.size()));
    key_string.append(exponent.begin(), exponent.end());
    key_string.append(modulus.begin(), modulus.end());
    return key_string;
}

int32_t SignificantBits(std::span<const uint8_t> number) {
    size_t first = 0;
    while (first < number.size() && number[first] == 0) {
        ++first;
    }
    if (first == number.size()) {
        return 0;
    }
    const int32_t remaining_octets = int32_t(number.size() - first);
    // Example: 000CA1 skips one zero octet and leaves 2 octets, so 8 * 1 + bit_width(0x0C) = 8 + 4
    // = 12.
    return 8 * (remaining_octets - 1) + std::bit_width(number[first]);
}

std::optional<int32_t> EncryptOutputBound(int32_t modulus_bits, size_t input_length) {
    if (!BoundApplies(modulus_bits, input_length)) {
        return std::nullopt;
    }
    // Three marker bits go in front of the input; each block of k - 1 bits
    // becomes k bits.
    const int64_t blocks = DivideRoundingUp(8 * int64_t(input_length) + 3, modulus_bits - 1);
    return OctetsFromBits(blocks * modulus_bits);
}

std::optional<int32_t> DecryptOutputBound(int32_t modulus_bits, size_t input_length) {
    if (!BoundApplies(modulus_bits, input_length)) {
        return std::nullopt;
    }
    // Input is counted in whole k-bit blocks; 0 octets give 0 blocks and a bound of 0.
    const int64_t blocks = DivideRoundingUp(8 * int64_t(input_length), modulus_bits);
    return OctetsFromBits(blocks * 2 * (modulus_bits - 1));
}

}  // namespace qvn::crypto_lib
