/*
 * Checks typed IP filter lines and keeps the editor's list. IsValidIPFilter splits the text at
 * each dot and hands every part to IsValidFilterPart, and Add appends only the lines it accepts.
 * Remove does nothing when the selection is missing or out of range.
 */
#include "hostconfig/core/ip_filter_editor.h"

#include <charconv>

namespace qvn::hostconfig {
namespace {

bool IsValidFilterPart(std::string_view part) {
    if (part == "*") {
        return true;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // An empty part, as in "1..2.3", fails here, and so does a number above 255.
    return !part.empty() && error == std::errc() && end == part.data() + part.size() &&
           value >= 0 && value <= 255;
}

}  // namespace

bool IsValidIPFilter(std::string_view text) {
    constexpr int kParts = 4;
    int parts = 0;
    for (;;) {
        const size_t dot = text.find('.');
        // Stops at a fifth part: in "1.2.3.4.5" the dot after "4" is found with three parts
        // already counted, so the text fails.
        if (dot != std::string_view::npos && parts == kParts - 1) {
            return false;  // more than four parts
        }
        if (!IsValidFilterPart(text.substr(0, dot))) {
            return false;
        }
        ++parts;
        if (dot == std::string_view::npos) {
            break;
        }
        text.remove_prefix(dot + 1);
        // A trailing dot ends the loop early, so "1.2.3." counts only three parts and fails.
        if (text.empty()) {
            break;
        }
    }
    return parts == kParts;
}

FilterAddition IPFilterEditor::Add(std::string_view typed) {
    if (typed.empty()) {
        return FilterAddition::NothingTyped;
    }
    if (!IsValidIPFilter(typed)) {
        return FilterAddition::Refused;
    }
    lines_.emplace_back(typed);
    return FilterAddition::Added;
}

void IPFilterEditor::Remove(std::optional<size_t> selected) {
    if (selected && *selected < lines_.size()) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*selected));
    }
}

}  // namespace qvn::hostconfig
