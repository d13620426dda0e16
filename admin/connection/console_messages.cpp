/*
 * Builds and parses the console's handshake payloads: a fixed Hello, length-checked reads of the
 * Challenge and the Welcome into field structs, and a Response made from the MD5 digest of the
 * challenge bytes, sent as it is or RSA-enciphered with a key string. The readers return nullopt
 * rather than read past the length they checked. The Response builder wipes its digest and cipher
 * buffers before it returns.
 */
#include "admin/connection/console_messages.h"

#include <strings.h>

#include <algorithm>
#include <array>

#include "common/crypto_lib/crypto_lib.h"

namespace qvn::admin {
namespace {

constexpr size_t kClearChallengeOctets = 11;
constexpr size_t kMinRSAChallengeOctets = 39;
// The copy reads bytes.size() octets starting at offset 3 of an 11-octet payload, so it stays
// inside the payload only while that size is at most 8.
constexpr size_t kChallengeBytesOffset = 3;  // key-use octet, then the 16-bit sum
constexpr size_t kMinWelcomeOctets = 9;
constexpr size_t kVersionOctets = 6;
constexpr size_t kResponseRoom = 45;
constexpr uint8_t kConsolePlatform = 2;

}  // namespace

std::vector<uint8_t> BuildHelloPayload() {
    return {'2', '.', '0', 'b', 0, 0, kConsolePlatform, 0};
}

std::optional<ChallengeFields> ReadChallenge(std::span<const uint8_t> payload) {
    if (payload.empty()) {
        return std::nullopt;
    }
    ChallengeFields fields;
    fields.HostKeyUse = payload[0];
    // Key-use 0 needs exactly 11 octets; any other length with key-use 0 falls through to nullopt.
    if (fields.HostKeyUse == 0 && payload.size() == kClearChallengeOctets) {
        protocol::ChallengeBytes bytes;
        std::copy_n(payload.begin() + kChallengeBytesOffset, bytes.size(), bytes.begin());
        fields.clear_challenge = bytes;
        return fields;
    }
    // Only the length is checked for key-use 1; the challenge stays inside the enciphered block,
    // so clear_challenge is left empty.
    if (fields.HostKeyUse == 1 && payload.size() >= kMinRSAChallengeOctets) {
        return fields;
    }
    return std::nullopt;
}

std::optional<WelcomeFields> ReadWelcome(std::span<const uint8_t> payload) {
    if (payload.size() < kMinWelcomeOctets) {
        return std::nullopt;
    }
    WelcomeFields fields;
    const auto version = payload.first(kVersionOctets);
    // Without a zero among the first six octets, HostVersion stays empty rather than taking all
    // six.
    const auto end = std::find(version.begin(), version.end(), uint8_t(0));
    if (end != version.end()) {
        fields.HostVersion.assign(version.begin(), end);
    }
    // The 9-octet minimum guarantees that octets 6 to 8 exist; any octets after them are ignored.
    fields.HostPlatform = payload[6];
    fields.HostIsService = payload[7];
    fields.HostSecurityLevel = payload[8];
    return fields;
}

std::vector<uint8_t> BuildResponsePayload(const protocol::ChallengeBytes& challenge,
                                          const OctetString& private_key_string, bool key_use) {
    std::array<uint8_t, crypto_lib::kDigestOctets> digest{};
    // A digest length other than the full digest size gives an empty payload.
    if (crypto_lib::MD5OfBuffer(challenge, digest) != int32_t(digest.size())) {
        return {};
    }
    std::vector<uint8_t> payload;
    if (!key_use) {
        payload.assign(digest.begin(), digest.end());
    } else {
        std::array<uint8_t, kResponseRoom> enciphered{};
        const int32_t length = crypto_lib::RSAEncryptBuffer(digest, enciphered, private_key_string);
        // A non-positive length leaves the payload empty, the same result as a digest failure.
        if (length > 0) {
            payload.assign(enciphered.begin(), enciphered.begin() + length);
        }
        explicit_bzero(enciphered.data(), enciphered.size());
    }
    explicit_bzero(digest.data(), digest.size());
    return payload;
}

}  // namespace qvn::admin
