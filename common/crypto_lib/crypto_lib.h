// The programs' routines over the crypto library: digests, RSA key strings
// and transforms, GOST, radix-64 text and the generator step. Every call
// loads the library, calls one export and unloads it; a missing library or
// export becomes a result code, and no output ever goes past its buffer.
//
//   qvn::OctetString digest = qvn::crypto_lib::MD5OfText("abc");
//   if (digest.size() != qvn::crypto_lib::kDigestOctets) { /* "1", "2" or "" */ }
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/crypto_lib/octet_string.h"

namespace qvn::crypto_lib {

// Codes of the routines that return counts; 0 is any other failure.
inline constexpr int32_t kNoLibrary = -1;
inline constexpr int32_t kNoFunction = -2;

// Codes of the routines that return strings; an empty string is any other
// failure. ConvertRadix64 has one code for both causes.
inline constexpr char kNoLibraryText[] = "1";
inline constexpr char kNoFunctionText[] = "2";
inline constexpr char kRadix64UnavailableText[] = "-1";

inline constexpr size_t kDigestOctets = 16;
inline constexpr size_t kGOSTKeyOctets = 32;
inline constexpr size_t kOctetBlockOctets = 8;
// RSADecryptBuffer never returns more octets than this.
inline constexpr int32_t kMaxDecryptedOctets = 255;

// The 16-octet MD5 digest string of text (the digest of the empty message
// for an empty text); "1" without the library, "2" without its export.
OctetString MD5OfText(const OctetString& text);

// Writes the digest of buffer and returns 16; -1 / -2 as above; 0 when the
// buffer is too long for the library.
int32_t MD5OfBuffer(std::span<const uint8_t> buffer, std::span<uint8_t, kDigestOctets> digest);

// The public (e, n) or private (d, n) key string that the library derives
// from key_text; "1" / "2" as above; empty for an empty key_text or numbers
// longer than the library may give. Key texts are the UTF-8 octets of the
// typed text in every program, so that all of them derive the same keys.
OctetString RSAKeyStringFromText(const OctetString& key_text, bool public_key);

// Enciphers input with the key string into output and returns the number of
// octets written; -1 / -2 as above; 0 when the key string is shorter than
// its length octets claim (the library is not called), on a failed call, or
// when the result would not fit into output.
int32_t RSAEncryptBuffer(std::span<const uint8_t> input, std::span<uint8_t> output,
                         const OctetString& key_string);

// Deciphers input with the key string into output and returns the number of
// octets written (1 to 255); -1 / -2 as above; 0 for a short key string (the
// library is not called), a failed call, more than 255 octets, or a result
// that would not fit into output.
int32_t RSADecryptBuffer(std::span<const uint8_t> input, std::span<uint8_t> output,
                         const OctetString& key_string);

// GOST with a 32-octet key over the whole 8-octet blocks of input, written
// to output (which may be input's buffer); the octets behind the last whole
// block are left as they were. Returns input's length; -1 / -2 as above; 0
// for a key of another length or an output shorter than the whole blocks.
int32_t GOSTBuffer(std::span<const uint8_t> input, std::span<uint8_t> output,
                   const OctetString& key, bool encrypt);

// Radix-64 text of text's octets (to_radix64) or the octets of radix-64
// text; "-1" without the library or its export; empty for an empty text or
// a failed call.
OctetString ConvertRadix64(const OctetString& text, bool to_radix64);

// The 8-octet block that follows block in the generator's sequence; empty
// without the library or its export, on a failed call, or when block is not
// 8 octets long.
OctetString NextOctetBlock(const OctetString& block);

}  // namespace qvn::crypto_lib
