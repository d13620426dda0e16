/*
 * Tests the cutting and making of key strings on hand-written hex cases, the significant bit
 * count, and the output bounds. The bounds are checked on edge values and against every transform
 * result recorded in the rsa_transform group of the test data. Table-driven cases carry a trace
 * label so a failure names its case.
 */
#include "common/crypto_lib/rsa_key_string.h"

#include <gtest/gtest.h>

#include "common/crypto_lib/crypto_test_vectors.h"

namespace qvn::crypto_lib {
namespace {

using testing::FromHex;
using testing::LoadVectorGroup;

// Hex text of a span, for comparing the cut parts with expected hex strings.
std::string HexOf(std::span<const uint8_t> octets) {
    return HexOfOctets(OctetString(octets.begin(), octets.end()));
}

TEST(RSAKeyStringTest, CutsExponentAndModulusByTheirLengthOctets) {
    struct Case {
        const char* name;
        std::string key_string_hex;
        bool valid;
        std::string exponent_hex;
        std::string modulus_hex;
    };
    // Covers each refusal path: too short for the length octets, short of the claimed lengths, and
    // a zero length for either number.
    const Case cases[] = {
        {"exact", "0102030CA1", true, "03", "0CA1"},
        {"zero padding behind the modulus is ignored", "0102030CA1000000", true, "03", "0CA1"},
        {"empty", "", false, "", ""},
        {"length octets only", "0102", false, "", ""},
        {"one octet short of its claim", "0102030C", false, "", ""},
        {"claim far past the string", "FFFF030CA1", false, "", ""},
        {"no exponent octets", "00020CA1", false, "", ""},
        {"no modulus octets", "010003", false, "", ""},
    };
    for (const Case& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        const OctetString key_string = FromHex(test_case.key_string_hex);
        const std::optional<RSAKeyParts> parts = CutKeyString(key_string);
        // ASSERT ends the whole test at the first case whose validity differs, before its parts
        // are read.
        ASSERT_EQ(parts.has_value(), test_case.valid);
        if (parts) {
            EXPECT_EQ(HexOf(parts->exponent), test_case.exponent_hex);
            EXPECT_EQ(HexOf(parts->modulus), test_case.modulus_hex);
        }
    }
}

TEST(RSAKeyStringTest, MakeAndCutAreInverse) {
    // An exponent of 6 octets and a modulus of 12, so the expected string begins with the length
    // octets 06 and 0C.
    const OctetString exponent = FromHex("165CBB106D2F");
    const OctetString modulus = FromHex("5465768798A9BB36C6FA2D60");
    const auto octets = [](const OctetString& text) {
        return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    };
    const OctetString key_string = MakeKeyString(octets(exponent), octets(modulus));
    EXPECT_EQ(HexOfOctets(key_string), "060C165CBB106D2F5465768798A9BB36C6FA2D60");
    const std::optional<RSAKeyParts> parts = CutKeyString(key_string);
    ASSERT_TRUE(parts);
    EXPECT_EQ(HexOf(parts->exponent), HexOfOctets(exponent));
    EXPECT_EQ(HexOf(parts->modulus), HexOfOctets(modulus));
}

TEST(RSAKeyStringTest, CountsSignificantBits) {
    // Example: 8000000000 is five octets with the top bit set, so 8 * 4 + 8 = 40 bits. Leading
    // zero octets add nothing.
    const std::pair<std::string, int32_t> cases[] = {
        {"", 0},      {"00", 0},      {"0000", 0}, {"01", 1},
        {"0CA1", 12}, {"000CA1", 12}, {"FF", 8},   {"8000000000", 40},
    };
    for (const auto& [hex, bits] : cases) {
        const OctetString number = FromHex(hex);
        EXPECT_EQ(SignificantBits({reinterpret_cast<const uint8_t*>(number.data()), number.size()}),
                  bits)
            << hex;
    }
}

TEST(RSAKeyStringTest, BoundsRefuseModuliBelowTwoBits) {
    for (const int32_t bits : {0, 1}) {
        EXPECT_FALSE(EncryptOutputBound(bits, 16)) << bits;
        EXPECT_FALSE(DecryptOutputBound(bits, 16)) << bits;
    }
    EXPECT_EQ(EncryptOutputBound(320, 16), 40);
    // The 3 marker bits over 1-bit blocks give 3 blocks of 2 bits, which is 6 bits rounded up to 1
    // octet.
    EXPECT_EQ(EncryptOutputBound(2, 0), 1);
    EXPECT_EQ(DecryptOutputBound(320, 0), 0);
    // 2^31 octets is one past the int32 range, so the bound is refused.
    EXPECT_FALSE(EncryptOutputBound(2, size_t(1) << 31));
}

// Every known transform output, including noise from a wrong exponent and
// many small blocks, stays within the bound the binding sizes its buffer by.
TEST(RSAKeyStringTest, KnownTransformOutputsStayWithinTheirBounds) {
    for (const auto& test_case : LoadVectorGroup("rsa_transform")) {
        SCOPED_TRACE(test_case["id"].get<std::string>());
        const OctetString modulus = FromHex(test_case["modulus"]);
        const int32_t bits =
            SignificantBits({reinterpret_cast<const uint8_t*>(modulus.data()), modulus.size()});
        // Negative recorded lengths are clamped to zero before they are used as a size.
        const auto input_length = size_t(std::max(test_case["length"].get<int>(), 0));
        const std::optional<int32_t> bound = test_case["function"] == "encrypt"
                                                 ? EncryptOutputBound(bits, input_length)
                                                 : DecryptOutputBound(bits, input_length);
        ASSERT_TRUE(bound);
        EXPECT_LE(test_case["result"].get<int32_t>(), *bound);
        // A decrypt bound is also never below the input length, since each k-bit block may yield 2
        // (k - 1) bits, which is at least k once k is 2 or more.
        if (test_case["function"] == "decrypt") {
            EXPECT_GE(*bound, int32_t(input_length));
        }
    }
}

}  // namespace
}  // namespace qvn::crypto_lib
