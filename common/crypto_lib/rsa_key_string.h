// RSA key strings (exponent length, modulus length, exponent, modulus; both
// numbers big-endian) and the output sizes of the library's RSA transforms.
//
//   std::optional<RSAKeyParts> key = CutKeyString(public_key_string);
//   std::optional<int32_t> room = EncryptOutputBound(SignificantBits(key->modulus), 16);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "common/crypto_lib/octet_string.h"

namespace qvn::crypto_lib {

// Views into a key string; they live as long as the string.
struct RSAKeyParts {
    std::span<const uint8_t> exponent;
    std::span<const uint8_t> modulus;
};

// The exponent and modulus that the two length octets mark out. Octets
// behind the modulus (the zero padding of a sealed key) are ignored. Empty
// when the string is shorter than its length octets claim or when either
// number would have no octets.
std::optional<RSAKeyParts> CutKeyString(const OctetString& key_string);

// The key string of one half of a key pair; numbers of 1 to 255 octets.
OctetString MakeKeyString(std::span<const uint8_t> exponent, std::span<const uint8_t> modulus);

// Number of significant bits of a big-endian number (0 for zero).
int32_t SignificantBits(std::span<const uint8_t> number);

// Most octets the enciphering transform writes for input_length octets under
// a modulus of modulus_bits significant bits. Empty when the modulus has
// fewer than 2 bits or the size leaves the 32-bit range.
std::optional<int32_t> EncryptOutputBound(int32_t modulus_bits, size_t input_length);

// Most octets the deciphering transform writes for any input_length octets,
// also input that was not made with the matching key: each k-bit block can
// yield up to 2 (k - 1) bits. Empty in the same cases as above.
std::optional<int32_t> DecryptOutputBound(int32_t modulus_bits, size_t input_length);

}  // namespace qvn::crypto_lib
