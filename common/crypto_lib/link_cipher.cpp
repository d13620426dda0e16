#include "common/crypto_lib/link_cipher.h"

namespace qvn::crypto_lib {
namespace {

uint32_t ReadWord(const uint8_t* octets) {
    return uint32_t(octets[0]) | uint32_t(octets[1]) << 8 | uint32_t(octets[2]) << 16 |
           uint32_t(octets[3]) << 24;
}

void WriteWord(uint32_t word, uint8_t* octets) {
    for (int i = 0; i < 4; ++i) {
        octets[i] = uint8_t(word >> (8 * i));
    }
}

void StepState(LinkCipherState& state, const uint8_t feedback[8]) {
    WriteWord((17 * ReadWord(&state[0]) + 7) ^ ReadWord(&feedback[0]), &state[0]);
    WriteWord((17 * ReadWord(&state[4]) + 7) ^ ReadWord(&feedback[4]), &state[4]);
}

template <bool kEncipher>
void TransformStream(const uint8_t* source, uint8_t* dest, int32_t length, LinkCipherState& state) {
    uint8_t feedback[8] = {};
    for (int32_t i = 0; i < length; ++i) {
        const int position = i % 8;
        if (position == 0) {
            StepState(state, feedback);
            for (uint8_t& octet : feedback) {
                octet = 0;
            }
        }
        const uint8_t cipher_octet = kEncipher ? uint8_t(source[i] ^ state[position]) : source[i];
        dest[i] = kEncipher ? cipher_octet : uint8_t(cipher_octet ^ state[position]);
        feedback[7 - position] = cipher_octet;
    }
}

}  // namespace

void EncryptStream64(const uint8_t* source, uint8_t* dest, int32_t length, LinkCipherState& state) {
    TransformStream<true>(source, dest, length, state);
}

void DecryptStream64(const uint8_t* source, uint8_t* dest, int32_t length, LinkCipherState& state) {
    TransformStream<false>(source, dest, length, state);
}

}  // namespace qvn::crypto_lib
