#include "common/crypto_lib/link_cipher.h"

#include <cstring>

#include "common/little_endian.h"

namespace qvn::crypto_lib {
namespace {

constexpr int32_t kBlockOctets = 8;

// Octet j of a block or state is bits 8j to 8j + 7 of its 64-bit value.

// W := (17 * W + 7) mod 2^32 for both 32-bit halves, then the feedback
// block is mixed in. The feedback holds the previous block's ciphertext
// octets in reverse order, which is the byte swap of its 64-bit value.
uint64_t StepState(uint64_t state, uint64_t feedback) {
    const uint32_t low = 17 * uint32_t(state) + 7;
    const uint32_t high = 17 * uint32_t(state >> 32) + 7;
    return (uint64_t(high) << 32 | low) ^ feedback;
}

template <bool kEncipher>
void TransformStream(const uint8_t* source, uint8_t* dest, int32_t length,
                     LinkCipherState& state_octets) {
    if (length <= 0) {
        return;
    }
    uint64_t state = LoadLittleEndian<uint64_t>(state_octets.data());
    uint64_t feedback = 0;
    const int32_t whole_blocks_end = length - length % kBlockOctets;
    for (int32_t offset = 0; offset < whole_blocks_end; offset += kBlockOctets) {
        state = StepState(state, feedback);
        const uint64_t input = LoadLittleEndian<uint64_t>(source + offset);
        const uint64_t output = input ^ state;
        StoreLittleEndian<uint64_t>(output, dest + offset);
        feedback = __builtin_bswap64(kEncipher ? output : input);
    }
    if (whole_blocks_end < length) {
        // The short last block is masked with a freshly stepped state; its
        // feedback would only matter for a following block, so it is dropped.
        state = StepState(state, feedback);
        const auto rest = size_t(length - whole_blocks_end);
        uint8_t block[kBlockOctets] = {};
        std::memcpy(block, source + whole_blocks_end, rest);
        StoreLittleEndian<uint64_t>(LoadLittleEndian<uint64_t>(block) ^ state, block);
        std::memcpy(dest + whole_blocks_end, block, rest);
    }
    StoreLittleEndian<uint64_t>(state, state_octets.data());
}

}  // namespace

void EncryptStream64(const uint8_t* source, uint8_t* dest, int32_t length, LinkCipherState& state) {
    TransformStream<true>(source, dest, length, state);
}

void DecryptStream64(const uint8_t* source, uint8_t* dest, int32_t length, LinkCipherState& state) {
    TransformStream<false>(source, dest, length, state);
}

}  // namespace qvn::crypto_lib
