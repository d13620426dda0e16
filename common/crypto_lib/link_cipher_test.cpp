/*
 * Tests the link cipher in three ways: known-answer call sequences from the test data, lengths of
 * zero or less, and random messages split across calls. The random messages are checked against an
 * octet-at-a-time reference. The reference restates the cipher per octet, so agreement with it
 * checks the word-at-a-time code's state step, feedback order, short last blocks and state carried
 * between calls.
 */
#include "common/crypto_lib/link_cipher.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/crypto_lib/crypto_test_vectors.h"

namespace qvn::crypto_lib {
namespace {

using testing::FromHex;
using testing::LoadVectorGroup;
using testing::OctetsFromHex;

OctetString StateText(const LinkCipherState& state) {
    return OctetString(state.begin(), state.end());
}

// Octets missing from a short hex string leave the matching state octets at zero.
LinkCipherState StateFromHex(const std::string& hex) {
    const OctetString octets = FromHex(hex);
    LinkCipherState state{};
    std::copy(octets.begin(), octets.end(), state.begin());
    return state;
}

// Choosing the direction by flag lets the known-answer loop replay sequences that mix encrypt and
// decrypt calls.
void Transform(bool encipher, const uint8_t* source, uint8_t* dest, int32_t length,
               LinkCipherState& state) {
    (encipher ? EncryptStream64 : DecryptStream64)(source, dest, length, state);
}

// The cipher as described, one octet at a time: the reference for the
// word-at-a-time implementation.
void ReferenceTransform(bool encipher, const uint8_t* source, uint8_t* dest, int32_t length,
                        LinkCipherState& state) {
    // Holds the current block's ciphertext for the next block's state step. It starts at zero in
    // every call, so the first block of each call mixes in no feedback.
    uint8_t feedback[8] = {};
    for (int32_t i = 0; i < length; ++i) {
        const int position = i % 8;
        // The state steps at the start of every block, including a short last one, so even a
        // 1-octet call advances it.
        if (position == 0) {
            for (int half = 0; half < 2; ++half) {
                uint32_t word = 0;
                uint32_t mix = 0;
                for (int j = 0; j < 4; ++j) {
                    // Each half of the state and of the feedback is read as a little-endian 32-bit
                    // word.
                    word |= uint32_t(state[4 * half + j]) << (8 * j);
                    mix |= uint32_t(feedback[4 * half + j]) << (8 * j);
                }
                // uint32_t arithmetic wraps, which gives the mod 2^32 step; for example, word 0
                // with zero feedback becomes 7.
                word = (17 * word + 7) ^ mix;
                for (int j = 0; j < 4; ++j) {
                    state[4 * half + j] = uint8_t(word >> (8 * j));
                }
            }
            // Cleared after mixing, so positions a short block never writes stay zero.
            std::fill(std::begin(feedback), std::end(feedback), 0);
        }
        // Feedback always takes the ciphertext octet: the one produced when enciphering and the
        // input when deciphering. Both directions therefore step the state the same way.
        const uint8_t cipher = encipher ? uint8_t(source[i] ^ state[position]) : source[i];
        dest[i] = encipher ? cipher : uint8_t(cipher ^ state[position]);
        // Octet position p is stored at 7 - p, which reverses the block's ciphertext.
        feedback[7 - position] = cipher;
    }
}

// Every case runs twice: into a separate buffer and in place.
TEST(LinkCipherTest, MatchesKnownAnswerCallSequences) {
    for (const auto& test_case : LoadVectorGroup("link_cipher")) {
        for (const bool in_place : {false, true}) {
            SCOPED_TRACE(test_case["id"].get<std::string>() + (in_place ? " in place" : ""));
            LinkCipherState state = StateFromHex(test_case["initial_state"]);
            for (const auto& call : test_case["calls"]) {
                std::vector<uint8_t> source = OctetsFromHex(call["input"]);
                // The 0xEE prefill makes any octet the cipher leaves unwritten visible in the
                // output check.
                std::vector<uint8_t> separate(source.size(), 0xEE);
                std::vector<uint8_t>& dest = in_place ? source : separate;
                Transform(call["op"] == "encrypt", source.data(), dest.data(),
                          int32_t(source.size()), state);
                EXPECT_EQ(HexOfOctets(OctetString(dest.begin(), dest.end())), call["output"]);
                // The state is checked after each call because the next call in the sequence
                // starts from it.
                EXPECT_EQ(HexOfOctets(StateText(state)), call["state_after"]);
            }
        }
    }
}

TEST(LinkCipherTest, LengthZeroOrLessChangesNothing) {
    for (const int32_t length : {0, -1, -8}) {
        LinkCipherState state = kInitialLinkKey;
        uint8_t source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        uint8_t dest[8] = {};
        EncryptStream64(source, dest, length, state);
        DecryptStream64(source, dest, length, state);
        // Calling both directions on one state and buffer shows that neither touches the state or
        // any output octet.
        EXPECT_EQ(state, kInitialLinkKey) << length;
        EXPECT_EQ(OctetString(std::begin(dest), std::end(dest)), OctetString(8, '\0')) << length;
    }
}

// Random messages of 0 to 40 octets, cut into up to four calls, at
// unaligned offsets: the fast cipher must agree with the reference octet for
// octet and state for state, and decipher its own output.
TEST(LinkCipherTest, AgreesWithOctetReferenceOverRandomLengthsAndSplits) {
    // A fixed seed makes every failing round reproducible.
    std::mt19937 random(20240611);
    auto below = [&](int bound) { return int(random() % unsigned(bound)); };
    for (int round = 0; round < 3000; ++round) {
        const int length = below(41);
        // An offset of 0 to 7 places the message at every position within an 8-octet span of the
        // buffer.
        const int offset = below(8);
        std::vector<uint8_t> buffer(size_t(offset + length + 8));
        for (uint8_t& octet : buffer) {
            octet = uint8_t(random());
        }
        LinkCipherState initial;
        for (uint8_t& octet : initial) {
            octet = uint8_t(random());
        }
        // Cuts always include 0 and length. Extra cuts may repeat, which gives empty calls; for
        // example, length 20 with cuts 0, 5, 20 gives calls of 5 and 15 octets.
        std::vector<int> cuts = {0, length};
        for (int extra = below(4); extra > 0; --extra) {
            cuts.push_back(below(length + 1));
        }
        std::sort(cuts.begin(), cuts.end());

        const uint8_t* plain = buffer.data() + offset;
        std::vector<uint8_t> expected(buffer.size()), actual(buffer.size());
        LinkCipherState reference_state = initial, state = initial, decipher_state = initial;
        for (size_t i = 0; i + 1 < cuts.size(); ++i) {
            const int start = cuts[i], count = cuts[i + 1] - cuts[i];
            ReferenceTransform(true, plain + start, expected.data() + offset + start, count,
                               reference_state);
            EncryptStream64(plain + start, actual.data() + offset + start, count, state);
            // Comparing after every call pins any difference to the call where it arose.
            ASSERT_EQ(state, reference_state) << "round " << round << " call " << i;
        }
        ASSERT_EQ(actual, expected) << "round " << round;
        // Deciphering in place with the same cuts must restore the plaintext and end in the same
        // state as enciphering.
        for (size_t i = 0; i + 1 < cuts.size(); ++i) {
            uint8_t* cipher = actual.data() + offset + cuts[i];
            DecryptStream64(cipher, cipher, cuts[i + 1] - cuts[i], decipher_state);
        }
        ASSERT_TRUE(std::equal(plain, plain + length, actual.data() + offset)) << "round " << round;
        ASSERT_EQ(decipher_state, state) << "round " << round;
    }
}

}  // namespace
}  // namespace qvn::crypto_lib
