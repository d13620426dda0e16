/*
 * Checks OpenChallenge against payloads built the way a Host builds them: RSA-enciphered under the
 * public half of a key made from text, with an optional spoiled sum.
 */
#include "admin/keys/challenge_key.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "common/crypto_lib/crypto_lib.h"
#include "common/crypto_lib/crypto_test_vectors.h"

namespace qvn::admin {
namespace {

using crypto_lib::testing::ScopedCryptoLibrary;

// A key-use-1 Challenge payload as a Host builds it.
std::vector<uint8_t> MakeChallenge(const protocol::ChallengeBytes& bytes,
                                   const OctetString& public_key, bool spoil_sum = false) {
    uint16_t sum = 0;
    for (uint8_t octet : bytes) {
        sum = uint16_t(sum + octet);
    }
    if (spoil_sum) {
        ++sum;
    }
    // The block is laid out as the receiver reads it: the sum's low octet, its high octet, then
    // the 8 bytes.
    std::array<uint8_t, 10> block{uint8_t(sum), uint8_t(sum >> 8)};
    std::copy(bytes.begin(), bytes.end(), block.begin() + 2);
    // Leaves 256 octets of room for the cipher output. The payload is then cut to what was
    // written, and a negative length leaves only the key-use octet.
    std::vector<uint8_t> payload(1 + 256);
    payload[0] = 1;
    const int32_t length =
        crypto_lib::RSAEncryptBuffer(block, std::span(payload).subspan(1), public_key);
    payload.resize(1 + size_t(std::max(length, 0)));
    return payload;
}

TEST(OpenChallengeTest, OnlyTheMatchingKeyAndSumGiveTheChallengeBytes) {
    ScopedCryptoLibrary library(QVN_BIN_DIR "/libqvn_crypto.so");
    const OctetString public_key = crypto_lib::RSAKeyStringFromText("room 12 key", true);
    const OctetString private_key = crypto_lib::RSAKeyStringFromText("room 12 key", false);
    const OctetString other_key = crypto_lib::RSAKeyStringFromText("another key", false);
    const protocol::ChallengeBytes bytes = {7, 0, 254, 31, 99, 1, 2, 200};

    // Only the private half of the same text key, with an unspoiled sum, gives the bytes back. A
    // different key, a sum off by one, and an empty key string each give nothing.
    EXPECT_EQ(OpenChallenge(MakeChallenge(bytes, public_key), private_key), bytes);
    EXPECT_EQ(OpenChallenge(MakeChallenge(bytes, public_key), other_key), std::nullopt);
    EXPECT_EQ(OpenChallenge(MakeChallenge(bytes, public_key, true), private_key), std::nullopt);
    EXPECT_EQ(OpenChallenge(MakeChallenge(bytes, public_key), ""), std::nullopt);

    // A payload far longer than any block deciphers to nothing rather than
    // past the room.
    std::vector<uint8_t> huge(4000, 0xA5);
    // Marks the payload key-use 1 so that only its 3999-octet block, and not its first octet, is
    // being tested.
    huge[0] = 1;
    EXPECT_EQ(OpenChallenge(huge, private_key), std::nullopt);
}

}  // namespace
}  // namespace qvn::admin
