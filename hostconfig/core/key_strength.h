// How strong a typed Security Key is. The protocol's RSA keys are derived
// from the key text, so anyone who records one Challenge can test candidate
// texts offline: only length and variety of characters slow that down.
//
//   KeyStrength strength = RateSecurityKey("Blue 42 harbour");
//   label->setText(strength.text);  // "Strong: length 15, 4 of 4 kinds of characters"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qvn::hostconfig {

// Keys shorter than this ask for a confirmation (never a refusal: stored
// keys and peers rely on any length).
inline constexpr size_t kShortKeyCharacters = 12;

enum class KeyStrengthLevel { None, Weak, Fair, Strong };

struct KeyStrength {
    KeyStrengthLevel level = KeyStrengthLevel::None;
    size_t characters = 0;     // characters, not octets
    int character_kinds = 0;   // lower case, upper case, digits, anything else
    double guessing_bits = 0;  // characters x log2 of the kinds' alphabet
    std::string text;          // what the entry dialog shows; empty for no key
};

// `key` is the UTF-8 text as typed.
KeyStrength RateSecurityKey(std::string_view key);

// True when storing `key` needs the user's confirmation.
bool IsShortSecurityKey(std::string_view key);

}  // namespace qvn::hostconfig
