// The console's handshake payloads: the Hello it sends, the Challenge and the
// Welcome it reads (lengths checked before any octet is used), and the
// Response it builds from the challenge bytes.
//
//   std::optional<ChallengeFields> challenge = ReadChallenge(payload);  // deciphered payload
//   std::optional<WelcomeFields> welcome = ReadWelcome(payload);
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/crypto_lib/octet_string.h"
#include "common/protocol/random_octets.h"

namespace qvn::admin {

// "2.0b", two zero octets, the console's platform (2, the NT family).
std::vector<uint8_t> BuildHelloPayload();

struct ChallengeFields {
    uint8_t HostKeyUse = 0;
    // With key-use 0 the challenge bytes in clear; with key-use 1 they are
    // inside the RSA block of the payload.
    std::optional<protocol::ChallengeBytes> clear_challenge;
};

// Key-use 0 with exactly 11 octets, or key-use 1 with more than 38; anything
// else is a damaged Challenge. The clear challenge's sum is not checked.
std::optional<ChallengeFields> ReadChallenge(std::span<const uint8_t> payload);

struct WelcomeFields {
    std::string HostVersion;  // octets 0-5 up to the first zero; empty without one
    uint8_t HostPlatform = 0;
    uint8_t HostIsService = 0;
    uint8_t HostSecurityLevel = 0;
};

// A Welcome of more than 8 octets; empty otherwise.
std::optional<WelcomeFields> ReadWelcome(std::span<const uint8_t> payload);

// The Response payload: the MD5 digest of the challenge bytes, with a
// private key string RSA-enciphered (at most 45 octets). Empty when the
// crypto library fails; the caller wipes the key string.
std::vector<uint8_t> BuildResponsePayload(const protocol::ChallengeBytes& challenge,
                                          const OctetString& private_key_string, bool key_use);

}  // namespace qvn::admin
