// Filling the placeholders of a fixed text without a printf format string, so
// that a "%" inside a filled-in value is never read as a placeholder.
//
//   std::string line = qvn::FormatText("Host \"%s\" was successfully connected", {"lab-3"});
//   std::string count = qvn::FormatText("Connections:%d", {std::to_string(4)});
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qvn {

// Replaces each "%s", "%u" and "%d" of the pattern, in order, with the next
// value (nothing once the values run out); every other character is kept.
inline std::string FormatText(std::string_view pattern,
                              std::initializer_list<std::string_view> values) {
    std::string result;
    const std::string_view* next_value = values.begin();
    for (std::size_t position = 0; position < pattern.size(); ++position) {
        const bool placeholder = pattern[position] == '%' && position + 1 < pattern.size() &&
                                 (pattern[position + 1] == 's' || pattern[position + 1] == 'u' ||
                                  pattern[position + 1] == 'd');
        if (!placeholder) {
            result.push_back(pattern[position]);
            continue;
        }
        if (next_value != values.end()) {
            result.append(*next_value++);
        }
        ++position;
    }
    return result;
}

}  // namespace qvn
