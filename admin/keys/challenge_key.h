// Reading a Host's Challenge with a private key string: the RSA block of a
// key-use-1 Challenge deciphered into a bounded room and checked by its
// challenge sum. Used by a connection with a stored key and by the Security
// Key prompt with a typed one.
//
//   std::optional<protocol::ChallengeBytes> bytes = OpenChallenge(challenge_payload, key_string);
//   if (!bytes) { /* ask the administrator for the Security Key */ }
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "common/crypto_lib/octet_string.h"
#include "common/protocol/random_octets.h"

namespace qvn::admin {

// The room the deciphered block is written into: a longer result is refused
// by the binding, whatever the payload's length.
inline constexpr size_t kChallengeDecipherRoom = 179;

// The 8 challenge bytes of a Challenge payload (key-use octet first, then the
// RSA block) when the key string deciphers it to at least 2 octets whose
// 16-bit little-endian sum equals the sum of the 8 octets after them; octets
// the result does not reach count as zero. Empty otherwise.
std::optional<protocol::ChallengeBytes> OpenChallenge(std::span<const uint8_t> challenge_payload,
                                                      const OctetString& private_key_string);

}  // namespace qvn::admin
