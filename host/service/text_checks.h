// Checks for text written into files that other programs parse (systemd
// units, desktop entries): a control character could start a line of its own.
//
//   if (HoldsControlCharacter(path)) { return EINVAL; }
//   bool bare = std::all_of(word.begin(), word.end(), IsPlainWordCharacter);
#pragma once

#include <algorithm>
#include <string_view>

namespace qvn::host {

inline bool HoldsControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Letters, digits and "/._-+,:@=": a word of these needs no quoting.
inline bool IsPlainWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("/._-+,:@=").find(c) != std::string_view::npos;
}

}  // namespace qvn::host
