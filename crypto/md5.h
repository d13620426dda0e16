// MD5 message digest (RFC 1321): 16 octets, the four state words each
// little-endian, A first.
//
//   uint8_t digest[qvn::crypto::kMd5DigestOctets];
//   qvn::crypto::Md5(text, text_length, digest);
#pragma once

#include <stdint.h>

namespace qvn::crypto {

inline constexpr int kMd5DigestOctets = 16;

// A length of zero or less gives the digest of the empty message.
void Md5(const uint8_t* input, int32_t length, uint8_t* digest);

}  // namespace qvn::crypto
