/*
 * Parses filter lines and peer addresses into TIPFilterPattern and matches them slot by slot.
 * BuildIPFilterList splits the IP_Filters setting at CR LF and parses each line.
 * AddressPassesFilter parses the peer once and admits it if any pattern matches. No slot is read
 * as a number, so "010" and "10" differ.
 */
#include "host/settings/ip_filter.h"

#include <algorithm>

#include "host/settings/registry_settings.h"

namespace qvn::host {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

TIPFilterPattern::OctetPattern MakeOctetPattern(std::string_view part) {
    TIPFilterPattern::OctetPattern octet;
    // A part longer than three characters is cut, so "1234" keeps "123". An empty part gets Length
    // 0 and so reads as "", not as the default "a".
    octet.Length = static_cast<uint8_t>(std::min(part.size(), octet.Characters.size()));
    std::copy_n(part.begin(), octet.Length, octet.Characters.begin());
    return octet;
}

}  // namespace

TIPFilterPattern ParseIPPattern(std::string_view text) {
    TIPFilterPattern pattern;
    std::string_view remaining = text;
    // The loop ends once the text runs out, so "10." fills only the first slot and leaves the
    // other three as "a".
    for (size_t slot = 0; slot < pattern.Octets.size() && !remaining.empty(); ++slot) {
        const size_t dot = remaining.find('.');
        if (dot == std::string_view::npos) {
            pattern.Octets[slot] = MakeOctetPattern(remaining);
            break;
        }
        // A dot found while filling the last slot means a fifth part exists. The fourth slot then
        // stays "a", so "1.2.3.4.5" yields "1", "2", "3", "a".
        if (slot == pattern.Octets.size() - 1) {
            break;
        }
        pattern.Octets[slot] = MakeOctetPattern(remaining.substr(0, dot));
        remaining.remove_prefix(dot + 1);
    }
    return pattern;
}

bool FilterMatches(const TIPFilterPattern& filter, const TIPFilterPattern& peer) {
    for (size_t slot = 0; slot < filter.Octets.size(); ++slot) {
        const std::string_view wanted = filter.Octets[slot].Text();
        if (wanted != "*" && wanted != peer.Octets[slot].Text()) {
            return false;
        }
    }
    return true;
}

std::optional<IPFilterList> BuildIPFilterList(const TRegistrySettings& settings) {
    if (!settings.IP_Filtering_Use || settings.IP_Filters.empty()) {
        return std::nullopt;
    }
    IPFilterList filters;
    std::string_view remaining = settings.IP_Filters;
    while (true) {
        const size_t line_end = remaining.find(kLineEnd);
        // With npos as the length, substr takes the whole rest, so a last line without CR LF is
        // still parsed.
        filters.push_back(ParseIPPattern(remaining.substr(0, line_end)));
        if (line_end == std::string_view::npos) {
            break;
        }
        remaining.remove_prefix(line_end + kLineEnd.size());
        // A trailing CR LF adds no empty pattern. An empty line in the middle still adds one, with
        // all four slots "a".
        if (remaining.empty()) {
            break;
        }
    }
    return filters;
}

bool AddressPassesFilter(const std::optional<IPFilterList>& filters,
                         std::string_view peer_address) {
    if (!filters) {
        return true;
    }
    // The peer is parsed by the same rules as the filters, so its slots are cut and padded the
    // same way.
    const TIPFilterPattern peer = ParseIPPattern(peer_address);
    return std::any_of(filters->begin(), filters->end(), [&peer](const TIPFilterPattern& filter) {
        return FilterMatches(filter, peer);
    });
}

}  // namespace qvn::host
