// The Host's IP filter: filter lines such as "192.168.*.*" and peer addresses
// are parsed into four octet texts and compared slot by slot, as text.
//
//   std::optional<qvn::host::IPFilterList> filters = qvn::host::BuildIPFilterList(settings);
//   bool admitted = qvn::host::AddressPassesFilter(filters, "192.168.0.5");
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qvn::host {

struct TRegistrySettings;

// One filter line or one peer address: four octet texts of at most three
// characters each. A slot the text does not fill holds "a", which equals no
// address part and no "*", so an incomplete filter never matches.
struct TIPFilterPattern {
    struct OctetPattern {
        uint8_t Length = 1;
        std::array<char, 3> Characters = {'a', 0, 0};

        std::string_view Text() const { return {Characters.data(), Length}; }
    };

    std::array<OctetPattern, 4> Octets;
};

using IPFilterList = std::vector<TIPFilterPattern>;

// Splits text at its dots into the four slots; a fifth part is never read and
// each part is cut to its first three characters.
TIPFilterPattern ParseIPPattern(std::string_view text);

// True when every slot of the filter is "*" or the same text as the peer's.
bool FilterMatches(const TIPFilterPattern& filter, const TIPFilterPattern& peer);

// The filter lines of IP_Filters (each ended by CR LF) in their order; no list
// at all when filtering is off or the text is empty.
std::optional<IPFilterList> BuildIPFilterList(const TRegistrySettings& settings);

// True when there is no list or one of its patterns matches the peer address.
bool AddressPassesFilter(const std::optional<IPFilterList>& filters, std::string_view peer_address);

}  // namespace qvn::host
