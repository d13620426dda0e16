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

// One round: target ^ f(x + subkey), as a tree of two XOR levels after the
// lookups. The empty asm statements keep the compiler from re-associating the
// tree into one serial chain of XORs, which costs two cycles per round on the
// critical path of CBC encipherment.
[[gnu::always_inline]] inline uint32_t RoundInto(uint32_t target, uint32_t x) {
    uint32_t outer = kRoundTables.entries[0][x & 0xFF] ^ kRoundTables.entries[3][x >> 24];
    uint32_t inner =
        kRoundTables.entries[1][(x >> 8) & 0xFF] ^ kRoundTables.entries[2][(x >> 16) & 0xFF];
    asm("" : "+r"(outer));
    outer ^= target;
    asm("" : "+r"(outer));
    asm("" : "+r"(inner));
    return outer ^ inner;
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

// Working context of one call, held as words; wiped when the call ends.
struct GostContext {
    explicit GostContext(const uint8_t* key) {
        for (int i = 0; i < 8; ++i) {
            subkeys[i] = LoadLittleEndian(key + 4 * i);
        }
        initial_vector[0] = LoadLittleEndian(kInitialVector);
        initial_vector[1] = LoadLittleEndian(kInitialVector + 4);
        chain[0] = initial_vector[0];
        chain[1] = initial_vector[1];
    }
    GostContext(const GostContext&) = delete;
    GostContext& operator=(const GostContext&) = delete;
    ~GostContext() { explicit_bzero(this, sizeof *this); }

    uint32_t subkeys[8];
    uint32_t initial_vector[2];
    uint32_t chain[2];  // octets 0 to 3, octets 4 to 7
};

// A block as two words: n1 from octets 0 to 3, n2 from octets 4 to 7.
struct Block {
    uint32_t n1;
    uint32_t n2;
};

Block LoadBlock(const uint8_t* octets) {
    return Block{LoadLittleEndian(octets), LoadLittleEndian(octets + 4)};
}

// Eight rounds with the subkeys K0 to K7 (or K7 down to K0), alternating the
// halves without a swap. Deciphering passes two blocks at once: CBC
// decipherment of a block does not wait for the previous one, so their rounds
// overlap.
// Always inlined with the direction fixed, so that the halves stay in
// registers across all 32 rounds.
template <bool kBackward, typename... Blocks>
[[gnu::always_inline]] inline void Pass(const uint32_t* subkeys, Blocks&... blocks) {
#pragma GCC unroll 4
    for (int i = 0; i < 8; i += 2) {
        const uint32_t first = subkeys[kBackward ? 7 - i : i];
        const uint32_t second = subkeys[kBackward ? 6 - i : i + 1];
        ((blocks.n2 = RoundInto(blocks.n2, blocks.n1 + first)), ...);
        ((blocks.n1 = RoundInto(blocks.n1, blocks.n2 + second)), ...);
    }
}

// Encipher: K0..K7 three times, then K7..K0. Decipher: K0..K7, then K7..K0
// three times. The transformed block is n2 followed by n1.
template <bool kEncrypt, typename... Blocks>
[[gnu::always_inline]] inline void TransformBlocks(const uint32_t* subkeys, Blocks&... blocks) {
    Pass<false>(subkeys, blocks...);
    Pass<!kEncrypt>(subkeys, blocks...);
    Pass<!kEncrypt>(subkeys, blocks...);
    Pass<true>(subkeys, blocks...);
}

void Encipher(GostContext& context, const uint8_t* input, uint8_t* output, int32_t blocks) {
    for (int32_t b = 0; b < blocks; ++b) {
        Block block = LoadBlock(input + kGostBlockOctets * b);
        block.n1 ^= context.chain[0];
        block.n2 ^= context.chain[1];
        TransformBlocks<true>(context.subkeys, block);
        context.chain[0] = block.n2;
        context.chain[1] = block.n1;
        StoreLittleEndian(block.n2, output + kGostBlockOctets * b);
        StoreLittleEndian(block.n1, output + kGostBlockOctets * b + 4);
    }
}

// XORs the chaining value onto a deciphered block, writes it and makes its
// ciphertext the next chaining value.
void FinishDeciphered(GostContext& context, const Block& cipher, const Block& plain,
                      uint8_t* output) {
    StoreLittleEndian(plain.n2 ^ context.chain[0], output);
    StoreLittleEndian(plain.n1 ^ context.chain[1], output + 4);
    context.chain[0] = cipher.n1;
    context.chain[1] = cipher.n2;
}

// The ciphertext is read before anything is written, so input and output may
// be one buffer.
void Decipher(GostContext& context, const uint8_t* input, uint8_t* output, int32_t blocks) {
    int32_t b = 0;
    for (; b + 2 <= blocks; b += 2) {
        const Block first_cipher = LoadBlock(input + kGostBlockOctets * b);
        const Block second_cipher = LoadBlock(input + kGostBlockOctets * (b + 1));
        Block first = first_cipher;
        Block second = second_cipher;
        TransformBlocks<false>(context.subkeys, first, second);
        FinishDeciphered(context, first_cipher, first, output + kGostBlockOctets * b);
        FinishDeciphered(context, second_cipher, second, output + kGostBlockOctets * (b + 1));
    }
    if (b < blocks) {
        const Block cipher = LoadBlock(input + kGostBlockOctets * b);
        Block plain = cipher;
        TransformBlocks<false>(context.subkeys, plain);
        FinishDeciphered(context, cipher, plain, output + kGostBlockOctets * b);
    }
}

}  // namespace

void GostCbc(const uint8_t* input, const uint8_t* key, uint8_t* output, int32_t length,
             bool encrypt) {
    if (length < kGostBlockOctets) {
        return;
    }
    GostContext context(key);
    const int32_t blocks = length / kGostBlockOctets;
    if (encrypt) {
        Encipher(context, input, output, blocks);
    } else {
        Decipher(context, input, output, blocks);
    }
    // Leaving the context resets the chain and wipes vector, chain and subkeys.
}

}  // namespace qvn::crypto
