// TWorkStationInfo, the Admin's record of one Host in its address book, and
// the routines that fill it: IsDottedAddress and InitWorkStationInfo.
//
//   TWorkStationInfo host;
//   InitWorkStationInfo(host, "lab-3", "192.168.0.13", sealed_key, "5279");
//   bool dotted = IsDottedAddress("192.168.*.*");  // true
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/crypto_lib/octet_string.h"

namespace qvn::admin {

class TClientHandler_RX_Thrd;

inline constexpr int32_t kDefaultPort = 5279;
// Names and addresses are cut to this many characters when stored.
inline constexpr size_t kMaxNameCharacters = 20;

enum class HostState : uint8_t {
    Disconnected = 0,
    Connected = 1,
    ConnectionWait = 2,
};

struct TWorkStationInfo {
    std::string DisplayName;  // at most 20 characters
    std::string HostName;     // a DNS name; empty for a dotted address
    std::string IPAddress;    // the dotted address, or the resolved one of a DNS name
    int32_t Port = kDefaultPort;
    OctetString SecurityKey;       // sealed key; empty: no stored key
    OctetString SavedSecurityKey;  // SecurityKey as last written to the file
    int Socket = -1;               // the connection attempt's socket
    bool NeedsLookup = false;      // the address is a DNS name
    HostState State = HostState::Disconnected;
    int LookupHandle = 0;  // pending name lookup; 0 = none
    std::shared_ptr<TClientHandler_RX_Thrd> ConnectionThread;
    // The screen window's placement when it was last closed in this run;
    // never written to the file. Width and height 0: none remembered.
    int32_t WindowLeft = 0;
    int32_t WindowTop = 0;
    int32_t WindowWidth = 0;
    int32_t WindowHeight = 0;
    bool WindowStretched = false;
    bool WindowMaximized = false;
    // Changes that wait until the Host's connection has ended.
    bool PendingDelete = false;
    bool PendingEdit = false;
    std::string NewDisplayName;
    std::string NewAddress;
    OctetString NewSecurityKey;
    std::string NewPort;  // decimal text

    // HostName when it is not empty, else IPAddress: what the file stores.
    const std::string& Address() const { return HostName.empty() ? IPAddress : HostName; }
};

// Four parts separated by ".", each "*" or a decimal number 0..255:
// "10.0.0.7" and "192.168.*.*" are; "10.0.0", "10.0.0.7.", "10..0.7" and
// DNS names are not.
bool IsDottedAddress(std::string_view text);

// The port of a port text: a decimal integer of 32 bits; text that is not
// one, or a negative value, gives nothing.
std::optional<int32_t> PortNumber(std::string_view text);

// PortNumber, or 5279 when it gives nothing.
int32_t PortFromText(std::string_view text);

// Fills the record as a fresh, disconnected Host: a dotted address goes to
// IPAddress, anything else to HostName (an empty address becomes the dotted
// text "a"); names cut to 20 characters; window placement forgotten; pending
// changes cleared. SavedSecurityKey is left as it was.
void InitWorkStationInfo(TWorkStationInfo& record, std::string_view display_name,
                         std::string_view address, const OctetString& security_key,
                         std::string_view port_text);

}  // namespace qvn::admin
