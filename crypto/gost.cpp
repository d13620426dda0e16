#include "crypto/gost.h"

#include <string.h>

namespace qvn::crypto {
namespace {

// Table K1 substitutes the least significant nibble, K8 the most significant.
constexpr uint8_t kSBoxes[8][16] = {
    {4, 10, 9, 2, 13, 8, 0, 14, 6, 11, 1, 12, 7, 15, 5, 3},
    {14, 11, 4, 12, 6, 13, 15, 10, 2, 3, 8, 1, 0, 7, 5, 9},
    {5, 8, 1, 13, 10, 3, 4, 2, 14, 15, 12, 7, 6, 0, 9, 11},
    {7, 13, 10, 1, 0, 8, 9, 15, 14, 4, 6, 12, 11, 2, 5, 3},
    {6, 12, 7, 1, 5, 15, 13, 8, 4, 10, 9, 14, 0, 3, 11, 2},
    {4, 11, 10, 0, 7, 2, 1, 13, 3, 6, 8, 5, 9, 12, 15, 14},
    {13, 11, 4, 1, 3, 15, 5, 9, 0, 10, 14, 7, 6, 8, 2, 12},
    {1, 15, 13, 0, 5, 7, 10, 4, 9, 2, 3, 14, 6, 11, 8, 12},
};

constexpr uint8_t kInitialVector[kGostBlockOctets] = {0x5C, 0xE1, 0x07, 0xA3,
                                                      0x94, 0x2F, 0x6B, 0xD8};

constexpr uint32_t RotateLeft11(uint32_t x) {
    return (x << 11) | (x >> 21);
}

// For each octet position of the round input: both nibbles substituted, put
// in place and rotated, so that the round function is four lookups.
struct RoundTables {
    uint32_t entries[4][256] = {};
};

constexpr RoundTables MakeRoundTables() {
    RoundTables tables;
    for (int position = 0; position < 4; ++position) {
        for (int octet = 0; octet < 256; ++octet) {
            const uint32_t low = kSBoxes[2 * position][octet & 0x0F];
            const uint32_t high = kSBoxes[2 * position + 1][octet >> 4];
            tables.entries[position][octet] = RotateLeft11((low | (high << 4)) << (8 * position));
        }
    }
    return tables;
}

constexpr RoundTables kRoundTables = MakeRoundTables();

inline uint32_t Round(uint32_t x) {
    return kRoundTables.entries[0][x & 0xFF] ^ kRoundTables.entries[1][(x >> 8) & 0xFF] ^
           kRoundTables.entries[2][(x >> 16) & 0xFF] ^ kRoundTables.entries[3][x >> 24];
}

uint32_t LoadLittleEndian(const uint8_t* octets) {
    return static_cast<uint32_t>(octets[0]) | static_cast<uint32_t>(octets[1]) << 8 |
           static_cast<uint32_t>(octets[2]) << 16 | static_cast<uint32_t>(octets[3]) << 24;
}

void StoreLittleEndian(uint32_t word, uint8_t* octets) {
    for (int i = 0; i < 4; ++i) {
        octets[i] = static_cast<uint8_t>(word >> (8 * i));
    }
}

// Working context of one call; wiped when the call ends.
struct GostContext {
    GostContext(const GostContext&) = delete;
    GostContext& operator=(const GostContext&) = delete;
    explicit GostContext(const uint8_t* key) {
        memcpy(initial_vector, kInitialVector, sizeof initial_vector);
        memcpy(chain, kInitialVector, sizeof chain);
        for (int i = 0; i < 8; ++i) {
            subkeys[i] = LoadLittleEndian(key + 4 * i);
        }
    }
    ~GostContext() {
        memcpy(chain, initial_vector, sizeof chain);
        explicit_bzero(this, sizeof *this);
    }

    uint8_t initial_vector[kGostBlockOctets];
    uint8_t chain[kGostBlockOctets];
    uint32_t subkeys[8];
};

// Subkeys in the order of one pass; pairs of rounds so that the halves
// alternate without a swap.
inline void ForwardPass(const uint32_t* k, uint32_t& n1, uint32_t& n2) {
    for (int i = 0; i < 8; i += 2) {
        n2 ^= Round(n1 + k[i]);
        n1 ^= Round(n2 + k[i + 1]);
    }
}

inline void BackwardPass(const uint32_t* k, uint32_t& n1, uint32_t& n2) {
    for (int i = 7; i > 0; i -= 2) {
        n2 ^= Round(n1 + k[i]);
        n1 ^= Round(n2 + k[i - 1]);
    }
}

void TransformBlock(const uint32_t* subkeys, bool encrypt, const uint8_t* in, uint8_t* out) {
    uint32_t n1 = LoadLittleEndian(in);
    uint32_t n2 = LoadLittleEndian(in + 4);
    if (encrypt) {
        ForwardPass(subkeys, n1, n2);
        ForwardPass(subkeys, n1, n2);
        ForwardPass(subkeys, n1, n2);
        BackwardPass(subkeys, n1, n2);
    } else {
        ForwardPass(subkeys, n1, n2);
        BackwardPass(subkeys, n1, n2);
        BackwardPass(subkeys, n1, n2);
        BackwardPass(subkeys, n1, n2);
    }
    StoreLittleEndian(n2, out);
    StoreLittleEndian(n1, out + 4);
}

}  // namespace

void GostCbc(const uint8_t* input, const uint8_t* key, uint8_t* output, int32_t length,
             bool encrypt) {
    if (length < kGostBlockOctets) {
        return;
    }
    GostContext context(key);
    const int32_t blocks = length / kGostBlockOctets;
    uint8_t block[kGostBlockOctets];
    for (int32_t b = 0; b < blocks; ++b) {
        const uint8_t* in = input + kGostBlockOctets * b;
        uint8_t* out = output + kGostBlockOctets * b;
        if (encrypt) {
            for (int i = 0; i < kGostBlockOctets; ++i) {
                block[i] = in[i] ^ context.chain[i];
            }
            TransformBlock(context.subkeys, true, block, out);
            memcpy(context.chain, out, kGostBlockOctets);
        } else {
            uint8_t kept[kGostBlockOctets];
            memcpy(kept, in, kGostBlockOctets);
            TransformBlock(context.subkeys, false, kept, block);
            for (int i = 0; i < kGostBlockOctets; ++i) {
                out[i] = block[i] ^ context.chain[i];
            }
            memcpy(context.chain, kept, kGostBlockOctets);
        }
    }
    explicit_bzero(block, sizeof block);
}

}  // namespace qvn::crypto
