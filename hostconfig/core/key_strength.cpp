#include "hostconfig/core/key_strength.h"

#include <cmath>

#include "hostconfig/core/config_texts.h"

namespace qvn::hostconfig {
namespace {

// A key of this many bits of guessing work holds out against offline
// guessing for a long time; below it, it is only fair.
constexpr double kStrongBits = 80;

// The kinds of characters, each with the size of its alphabet.
enum CharacterKind { kLowerCase, kUpperCase, kDigit, kOther, kKindCount };
constexpr double kAlphabetSize[kKindCount] = {26, 26, 10, 33};

CharacterKind KindOf(unsigned char octet) {
    if (octet >= 'a' && octet <= 'z') {
        return kLowerCase;
    }
    if (octet >= 'A' && octet <= 'Z') {
        return kUpperCase;
    }
    if (octet >= '0' && octet <= '9') {
        return kDigit;
    }
    return kOther;  // punctuation, spaces and every character beyond ASCII
}

// UTF-8 continuation octets do not start a character.
bool StartsCharacter(unsigned char octet) {
    return (octet & 0xC0) != 0x80;
}

ConfigText TextOf(KeyStrengthLevel level) {
    switch (level) {
        case KeyStrengthLevel::Weak:
            return ConfigText::KeyStrengthWeak;
        case KeyStrengthLevel::Fair:
            return ConfigText::KeyStrengthFair;
        default:
            return ConfigText::KeyStrengthStrong;
    }
}

}  // namespace

KeyStrength RateSecurityKey(std::string_view key) {
    KeyStrength strength;
    bool present[kKindCount] = {};
    for (const unsigned char octet : key) {
        if (StartsCharacter(octet)) {
            ++strength.characters;
            present[KindOf(octet)] = true;
        }
    }
    if (strength.characters == 0) {
        return strength;
    }
    double alphabet = 0;
    for (int kind = 0; kind < kKindCount; ++kind) {
        if (present[kind]) {
            ++strength.character_kinds;
            alphabet += kAlphabetSize[kind];
        }
    }
    strength.guessing_bits = static_cast<double>(strength.characters) * std::log2(alphabet);
    if (strength.characters < kShortKeyCharacters) {
        strength.level = KeyStrengthLevel::Weak;
    } else {
        strength.level = strength.guessing_bits < kStrongBits ? KeyStrengthLevel::Fair
                                                              : KeyStrengthLevel::Strong;
    }
    strength.text = FormatConfigText(
        TextOf(strength.level),
        {std::to_string(strength.characters), std::to_string(strength.character_kinds)});
    return strength;
}

bool IsShortSecurityKey(std::string_view key) {
    return RateSecurityKey(key).characters < kShortKeyCharacters;
}

}  // namespace qvn::hostconfig
