// Octet strings: key strings, digest strings, key texts and other binary
// values that the programs pass around as strings of raw 8-bit octets.
//
//   qvn::OctetString digest;
//   qvn::WipeOctets(digest);  // overwrite key material before it is dropped
//   std::string shown = qvn::HexOfOctets(digest);  // "D41D8CD9..."
#pragma once

#include <string.h>

#include <string>

namespace qvn {

// One type for every octet string of the suite. std::string holds any octet
// value (zeros included) and converts to INI and registry text without copies.
using OctetString = std::string;

// Overwrites the octets with zeros in a way the compiler may not drop, then
// empties the string.
inline void WipeOctets(OctetString& octets) {
    explicit_bzero(octets.data(), octets.size());
    octets.clear();
}

// Upper-case hexadecimal text of the octets, two digits per octet, for
// printing binary values.
inline std::string HexOfOctets(const OctetString& octets) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(2 * octets.size());
    for (const unsigned char octet : octets) {
        hex += kDigits[octet >> 4];
        hex += kDigits[octet & 15];
    }
    return hex;
}

}  // namespace qvn
