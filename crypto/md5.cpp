/*
 * Computes MD5 in one call. Whole 64-octet blocks are compressed straight from the input. The
 * remainder is copied into a zeroed tail buffer together with the padding and the bit count, and
 * those one or two blocks go through the same compression. The context holds the chaining state,
 * the decoded words and the tail, and its destructor wipes all three.
 */
#include "crypto/md5.h"

#include <string.h>

namespace qvn::crypto {
namespace {

constexpr int kBlockOctets = 64;
constexpr int kLengthOffset = 56;  // where the bit count goes in the last block

constexpr uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Rotation amounts: one row per 16-step round, picked by step modulo 4.
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

struct Md5Context {
    Md5Context(const Md5Context&) = delete;
    Md5Context& operator=(const Md5Context&) = delete;
    Md5Context() = default;
    ~Md5Context() { explicit_bzero(this, sizeof *this); }

    uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    uint32_t words[16] = {};
    // Two blocks, because a remainder of 56 octets or more leaves no room for the 8-octet count in
    // the first block. It is zero-initialised, so the padding zeros need no writing.
    uint8_t tail[2 * kBlockOctets] = {};
};

constexpr uint32_t RotateLeft(uint32_t x, int bits) {
    return (x << bits) | (x >> (32 - bits));
}

// Each step mixes three working words, adds a constant and one message word, rotates the sum and
// shifts the four words along. After 64 steps the words are added onto the state.
void CompressBlock(Md5Context& context, const uint8_t* block) {
    for (int i = 0; i < 16; ++i) {
        const uint8_t* w = block + 4 * i;
        context.words[i] = static_cast<uint32_t>(w[0]) | static_cast<uint32_t>(w[1]) << 8 |
                           static_cast<uint32_t>(w[2]) << 16 | static_cast<uint32_t>(w[3]) << 24;
    }
    uint32_t a = context.state[0], b = context.state[1], c = context.state[2], d = context.state[3];
    for (int step = 0; step < 64; ++step) {
        const int round = step / 16;
        uint32_t mixed;
        int word;
        switch (round) {
            case 0:
                mixed = (b & c) | (~b & d);
                word = step;
                break;
            case 1:
                mixed = (d & b) | (~d & c);
                // Steps 16 to 19 take words 1, 6, 11 and 0, stepping by 5 modulo 16; rounds 2 and
                // 3 step by 3 and by 7.
                word = (5 * step + 1) % 16;
                break;
            case 2:
                mixed = b ^ c ^ d;
                word = (3 * step + 5) % 16;
                break;
            default:
                mixed = c ^ (b | ~d);
                word = (7 * step) % 16;
                break;
        }
        const uint32_t rotated =
            RotateLeft(a + mixed + kSines[step] + context.words[word], kShifts[round][step % 4]);
        a = d;
        d = c;
        c = b;
        b += rotated;
    }
    context.state[0] += a;
    context.state[1] += b;
    context.state[2] += c;
    context.state[3] += d;
}

}  // namespace

void Md5(const uint8_t* input, int32_t length, uint8_t* digest) {
    // For a zero or negative length the loop compresses nothing, and the tail holds only padding.
    const uint64_t octets = length > 0 ? static_cast<uint64_t>(length) : 0;
    Md5Context context;
    uint64_t offset = 0;
    for (; offset + kBlockOctets <= octets; offset += kBlockOctets) {
        CompressBlock(context, input + offset);
    }
    // The rest, the 1 bit, zeros up to 56 octets modulo 64 and the bit count.
    const uint64_t rest = octets - offset;
    if (rest > 0) {
        memcpy(context.tail, input + offset, rest);
    }
    context.tail[rest] = 0x80;
    // With 55 octets left, 0x80 goes at 55 and the count at 56 to 63, one block. With 56 left,
    // 0x80 goes at 56 and the count at 120 to 127, two blocks.
    const uint64_t tail_length = rest < kLengthOffset ? kBlockOctets : 2 * kBlockOctets;
    // At most 8 * (2^31 - 1), so the 64-bit count cannot wrap; it is stored little-endian.
    const uint64_t bit_count = octets * 8;
    for (int i = 0; i < 8; ++i) {
        context.tail[tail_length - 8 + i] = static_cast<uint8_t>(bit_count >> (8 * i));
    }
    for (uint64_t block = 0; block < tail_length; block += kBlockOctets) {
        CompressBlock(context, context.tail + block);
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            digest[4 * i + j] = static_cast<uint8_t>(context.state[i] >> (8 * j));
        }
    }
}

}  // namespace qvn::crypto
