// The library's radix-64 text form: six bits per character, most significant
// first, over its own alphabet "aAbB...zZ0123456789+=" with no padding mark.
// Decoding skips every character outside the alphabet.
//
//   char text[22];
//   int32_t count = qvn::crypto::OctetsToRadix64(digest, 16, text);  // 22
#pragma once

#include <stdint.h>

namespace qvn::crypto {

// Characters written for length octets: ceil(8 * length / 6).
int64_t Radix64Length(int32_t length);

// Writes Radix64Length(length) characters and returns their count.
int64_t OctetsToRadix64(const uint8_t* input, int32_t length, uint8_t* output);

// Writes floor(6 * v / 8) octets, v being the number of alphabet characters
// among the length input characters, and returns that count.
int32_t Radix64ToOctets(const uint8_t* input, int32_t length, uint8_t* output);

}  // namespace qvn::crypto
