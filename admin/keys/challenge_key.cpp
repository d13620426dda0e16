/*
 * Turns a Host's Challenge payload back into its 8 challenge bytes with a private key string. The
 * RSA block after the key-use octet is deciphered into a fixed stack room, checked against its
 * leading 16-bit sum, and every copy is wiped before returning.
 */
#include "admin/keys/challenge_key.h"

#include <strings.h>

#include <algorithm>
#include <array>

#include "common/crypto_lib/crypto_lib.h"
#include "common/little_endian.h"

namespace qvn::admin {

std::optional<protocol::ChallengeBytes> OpenChallenge(std::span<const uint8_t> challenge_payload,
                                                      const OctetString& private_key_string) {
    // One octet for the key use and at least one block octet are needed, and an empty key string
    // can never decipher anything.
    if (challenge_payload.size() < 2 || private_key_string.empty()) {
        return std::nullopt;
    }
    std::array<uint8_t, kChallengeDecipherRoom> block{};
    // subspan(1) skips the key-use octet, and the room's fixed size caps how much the library may
    // write back.
    const int32_t length =
        crypto_lib::RSADecryptBuffer(challenge_payload.subspan(1), block, private_key_string);
    std::optional<protocol::ChallengeBytes> result;
    if (length >= 2) {
        protocol::ChallengeBytes challenge;
        // Octets 2 to 9 hold the challenge. When the result is shorter than 10, the
        // zero-initialised room supplies the missing octets.
        std::copy(block.begin() + 2, block.begin() + 10, challenge.begin());
        uint16_t sum = 0;
        for (const uint8_t octet : challenge) {
            // For {7, 0, 254, 31, 99, 1, 2, 200} the sum is 594 (0x0252), so block[0] must be 0x52
            // and block[1] 0x02.
            sum = static_cast<uint16_t>(sum + octet);
        }
        if (LoadLittleEndian<uint16_t>(block.data()) == sum) {
            result = challenge;
        }
        explicit_bzero(challenge.data(), challenge.size());
    }
    explicit_bzero(block.data(), block.size());
    return result;
}

}  // namespace qvn::admin
