// ASCII case folding for names that compare ignoring case (registry key paths
// and value names, INI words); other octets compare as they are.
//
//   EqualsIgnoringCase("QVN-Host", "qvn-host");  // true
//   LowerAscii('Q');                             // 'q'
#pragma once

#include <cstddef>
#include <string_view>

namespace qvn::platform {

constexpr char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool EqualsIgnoringCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) {
        return false;
    }
    for (std::size_t at = 0; at < left.size(); ++at) {
        if (LowerAscii(left[at]) != LowerAscii(right[at])) {
            return false;
        }
    }
    return true;
}

}  // namespace qvn::platform
