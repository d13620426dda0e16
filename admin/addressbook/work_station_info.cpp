/*
 * Parses address and port text and fills a Host record from them. DecimalNumber underlies both the
 * dotted-address check and the port reading. InitWorkStationInfo resets the record, sorts the
 * address into IPAddress or HostName with IsDottedAddress, and cuts names to kMaxNameCharacters.
 */
#include "admin/addressbook/work_station_info.h"

#include <charconv>
#include <climits>
#include <optional>

namespace qvn::admin {
namespace {

constexpr int kDottedParts = 4;
constexpr int kMaxPartValue = 255;

// A decimal number with an optional sign and nothing else.
std::optional<int64_t> DecimalNumber(std::string_view text) {
    // from_chars takes a leading "-" but not "+", so one "+" is stripped here; "+-5" is refused,
    // because it would otherwise parse as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty text, a value beyond 64 bits, or trailing text such as "12 " gives nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

bool IsAddressPart(std::string_view part) {
    if (part == "*") {
        return true;
    }
    const std::optional<int64_t> value = DecimalNumber(part);
    return value && *value >= 0 && *value <= kMaxPartValue;
}

std::string FirstCharacters(std::string_view text) {
    return std::string(text.substr(0, kMaxNameCharacters));
}

}  // namespace

bool IsDottedAddress(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    int accepted = 0;
    for (;;) {
        const size_t dot = text.find('.');
        if (dot == std::string_view::npos) {
            // The last part must be the fourth: "10.0.0" has three parts. In "10.0.0.7." the last
            // part is empty and fails DecimalNumber.
            return IsAddressPart(text) && accepted + 1 == kDottedParts;
        }
        // A fifth part is refused as soon as a fourth dot is found.
        if (accepted == kDottedParts - 1 || !IsAddressPart(text.substr(0, dot))) {
            return false;
        }
        ++accepted;
        text.remove_prefix(dot + 1);
    }
}

std::optional<int32_t> PortNumber(std::string_view text) {
    const std::optional<int64_t> value = DecimalNumber(text);
    // Bounded by INT32_MAX rather than a TCP port range, so "70000" is accepted.
    if (!value || *value < 0 || *value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<int32_t>(*value);
}

int32_t PortFromText(std::string_view text) {
    return PortNumber(text).value_or(kDefaultPort);
}

void InitWorkStationInfo(TWorkStationInfo& record, std::string_view display_name,
                         std::string_view address, const OctetString& security_key,
                         std::string_view port_text) {
    const bool dotted = IsDottedAddress(address);
    std::string_view host_name = dotted ? std::string_view() : address;
    std::string_view dotted_text = dotted ? address : std::string_view();
    // Only an empty address gets here, and it becomes the dotted text "a".
    if (host_name.empty() && dotted_text.empty()) {
        dotted_text = "a";
    }
    // Kept across the reset, so a key change since the last save stays visible.
    OctetString saved = std::move(record.SavedSecurityKey);
    record = TWorkStationInfo();
    record.SavedSecurityKey = std::move(saved);
    record.DisplayName = FirstCharacters(display_name);
    record.HostName = FirstCharacters(host_name);
    record.IPAddress = FirstCharacters(dotted_text);
    // True only for a HostName; an empty address turned into "a" needs no lookup.
    record.NeedsLookup = record.IPAddress.empty();
    record.Port = PortFromText(port_text);
    record.SecurityKey = security_key;
}

}  // namespace qvn::admin
