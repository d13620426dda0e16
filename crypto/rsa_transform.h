// The RSA transforms with their framing: Encrypt puts the marker bits 111 in
// front of the input and cuts it into blocks of k - 1 bits (k = bits of the
// modulus) written back as k bits each; Decrypt undoes it and strips the
// marker, so leading zero octets survive the round trip.
//
//   const qvn::crypto::RsaKey key{e, e_length, n, n_length};
//   int32_t count = qvn::crypto::EncryptRsa(key, input, input_length, output);
#pragma once

#include <stdint.h>

namespace qvn::crypto {

// One half of a key pair as big-endian octets (leading zeros allowed).
struct RsaKey {
    const uint8_t* exponent;
    int32_t exponent_length;
    const uint8_t* modulus;
    int32_t modulus_length;
};

// Both return the number of octets written. They write nothing and return 0
// for a key they cannot use (an empty exponent or modulus, a negative length,
// a modulus below 2 bits, even or above 4096 bits) and when the result would
// not fit the documented output size (for Decrypt: more than input_length).
int32_t EncryptRsa(const RsaKey& key, const uint8_t* input, int32_t input_length, uint8_t* output);
int32_t DecryptRsa(const RsaKey& key, const uint8_t* input, int32_t input_length, uint8_t* output);

}  // namespace qvn::crypto
