/*
 * Checks the level and dialog text that RateSecurityKey gives keys of varied length and variety of
 * characters, and checks that IsShortSecurityKey asks for confirmation only below twelve
 * characters.
 */
#include "hostconfig/core/key_strength.h"

#include <gtest/gtest.h>

namespace qvn::hostconfig {
namespace {

TEST(KeyStrengthTest, RatesLengthAndKindsOfCharacters) {
    const struct {
        const char* key;
        KeyStrengthLevel level;
        const char* text;
    } cases[] = {
        {"", KeyStrengthLevel::None, ""},
        {"k", KeyStrengthLevel::Weak,
         "Weak: length 1, 1 of 4 kinds of characters. A key under 12 characters can be guessed "
         "offline "
         "in minutes"},
        {"Tr0ub4dor&3", KeyStrengthLevel::Weak,
         "Weak: length 11, 4 of 4 kinds of characters. A key under 12 characters can be guessed "
         "offline "
         "in minutes"},
        {"abcdefghijkl", KeyStrengthLevel::Fair,
         "Fair: length 12, 1 of 4 kinds of characters. A longer key resists offline guessing "
         "better"},
        {"Blue harbour", KeyStrengthLevel::Fair,
         "Fair: length 12, 3 of 4 kinds of characters. A longer key resists offline guessing "
         "better"},
        {"Blue 42 harbour", KeyStrengthLevel::Strong,
         "Strong: length 15, 4 of 4 kinds of characters"},
        {"correct horse battery staple", KeyStrengthLevel::Strong,
         "Strong: length 28, 2 of 4 kinds of characters"},
        {"q8#Lm2!vX9@pR4sT", KeyStrengthLevel::Strong,
         "Strong: length 16, 4 of 4 kinds of characters"},
        // Characters, not octets: eleven two-octet letters are still short.
        {"ääääääääääü", KeyStrengthLevel::Weak,
         "Weak: length 11, 1 of 4 kinds of characters. A key under 12 characters can be guessed "
         "offline "
         "in minutes"},
    };
    // The score is characters × log2 of the summed alphabets of the kinds present. Under 12
    // characters is Weak whatever the score, and 80 bits or more is Strong. "Blue harbour" gives
    // 12 × log2(26+26+33) ≈ 76.9 bits, so Fair. "Blue 42 harbour" gives 15 × log2 95 ≈ 98.5 bits,
    // so Strong. "Tr0ub4dor&3" has all four kinds but only 11 characters, so it is Weak.
    for (const auto& row : cases) {
        const KeyStrength strength = RateSecurityKey(row.key);
        EXPECT_EQ(strength.level, row.level) << row.key;
        EXPECT_EQ(strength.text, row.text) << row.key;
    }
}

// Twelve is the boundary: "elevenchars" has 11 characters and needs confirmation, while "twelve
// chars" has 12 and does not.
TEST(KeyStrengthTest, OnlyKeysUnderTwelveCharactersAskForConfirmation) {
    EXPECT_TRUE(IsShortSecurityKey("k"));
    EXPECT_TRUE(IsShortSecurityKey("elevenchars"));
    EXPECT_FALSE(IsShortSecurityKey("twelve chars"));
    EXPECT_FALSE(IsShortSecurityKey("a much longer security key"));
}

}  // namespace
}  // namespace qvn::hostconfig
