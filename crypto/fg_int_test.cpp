/*
 * Checks FGInt's octet import and export, bit length, refusal paths and the arithmetic helpers
 * against values worked out by hand. MinimalOctets turns any value into its minimal big-endian
 * octets, so results compare as vectors.
 */
#include "crypto/fg_int.h"

#include <gtest/gtest.h>

#include <vector>

namespace qvn::crypto {
namespace {

using Octets = std::vector<uint8_t>;

Octets MinimalOctets(const FGInt& value) {
    // OctetLength is at least one, so zero comes out as {0x00}, never as an empty vector.
    Octets octets(static_cast<size_t>(value.OctetLength()));
    value.ToOctets(octets.data());
    return octets;
}

TEST(FGInt, OctetConversions) {
    struct Case {
        Octets input;
        Octets minimal;
        int bits;
    };
    // Leading zeros are dropped, and zero keeps one octet with bit length 0. The nine-octet value
    // sets bit 71, in the second limb, so its bit length is 72.
    const Case cases[] = {
        {{0x00, 0x00, 0x01}, {0x01}, 1},
        {{0x00}, {0x00}, 0},
        {{0x00, 0x00}, {0x00}, 0},
        {{0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01},
         {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01},
         72},
    };
    for (const Case& c : cases) {
        FGInt value;
        ASSERT_TRUE(FGInt::FromOctets(c.input.data(), static_cast<int64_t>(c.input.size()), value));
        EXPECT_EQ(MinimalOctets(value), c.minimal);
        EXPECT_EQ(value.BitLength(), c.bits);
    }
}

TEST(FGInt, FromOctetsRefusesEmptyAndOversizedStrings) {
    // Starts at 5, so the refused calls below can be seen to leave out untouched.
    FGInt value(5);
    const Octets widest(kMaxBits / 8, 0xFF);
    // 513 octets with a non-zero first octet: one octet beyond the 4096-bit capacity.
    Octets too_wide(kMaxBits / 8 + 1, 0x00);
    too_wide[0] = 0x01;
    EXPECT_FALSE(FGInt::FromOctets(widest.data(), 0, value));
    EXPECT_FALSE(FGInt::FromOctets(too_wide.data(), static_cast<int64_t>(too_wide.size()), value));
    EXPECT_EQ(MinimalOctets(value), Octets{0x05});
    // Leading zero octets do not count against the capacity.
    Octets padded(kMaxBits / 8 + 4, 0x00);
    padded.back() = 0x07;
    ASSERT_TRUE(FGInt::FromOctets(padded.data(), static_cast<int64_t>(padded.size()), value));
    EXPECT_EQ(MinimalOctets(value), Octets{0x07});
    ASSERT_TRUE(FGInt::FromOctets(widest.data(), static_cast<int64_t>(widest.size()), value));
    EXPECT_EQ(value.BitLength(), kMaxBits);
}

TEST(FGInt, ArithmeticAcrossLimbBoundaries) {
    FGInt value(UINT64_MAX);
    ASSERT_TRUE(AddSmall(value, 1));  // 2^64
    EXPECT_EQ(MinimalOctets(value), (Octets{1, 0, 0, 0, 0, 0, 0, 0, 0}));
    FGInt square;
    ASSERT_TRUE(Multiply(value, value, square));  // 2^128
    EXPECT_EQ(square.BitLength(), 129);
    ASSERT_TRUE(MultiplySmall(square, 3));
    FGInt quotient = square;
    // 2^3 = 1 (mod 7) and 128 = 3 * 42 + 2, so 2^128 = 4 and 3 * 4 = 12 = 5 (mod 7). The next
    // lines rebuild the dividend from quotient and remainder.
    EXPECT_EQ(DivideSmall(quotient, 7), 5u);  // 3 * 2^128 = 3 * 4 (mod 7)
    ASSERT_TRUE(MultiplySmall(quotient, 7));
    ASSERT_TRUE(AddSmall(quotient, 5));
    EXPECT_EQ(Compare(quotient, square), 0);
    SubtractSmall(value, 1);
    EXPECT_EQ(MinimalOctets(value), Octets(8, 0xFF));
    // 2^64 - 1 shifted right by 60 keeps only its top four one bits.
    ShiftRight(value, 60);
    EXPECT_EQ(MinimalOctets(value), Octets{0x0F});
}

}  // namespace
}  // namespace qvn::crypto
