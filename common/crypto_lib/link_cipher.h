// The 64-bit link cipher that enciphers every framed message of a connection.
// Each end keeps one 8-octet state per direction; sender and receiver must
// make calls of the same lengths in the same order on matching states.
//
//   qvn::crypto_lib::LinkCipherState send_key = qvn::crypto_lib::kInitialLinkKey;
//   qvn::crypto_lib::EncryptStream64(data, data, length, send_key);
#pragma once

#include <array>
#include <cstdint>

namespace qvn::crypto_lib {

using LinkCipherState = std::array<uint8_t, 8>;

// Both states start as the characters "86029731" until authentication
// replaces them with the challenge bytes.
inline constexpr LinkCipherState kInitialLinkKey = {'8', '6', '0', '2', '9', '7', '3', '1'};

// Enciphers length octets from source into dest (which may be source) and
// advances state. A length of 0 or less does nothing.
void EncryptStream64(const uint8_t* source, uint8_t* dest, int32_t length, LinkCipherState& state);

// Deciphers length octets from source into dest (which may be source) and
// advances state. A length of 0 or less does nothing.
void DecryptStream64(const uint8_t* source, uint8_t* dest, int32_t length, LinkCipherState& state);

}  // namespace qvn::crypto_lib
