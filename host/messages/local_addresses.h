// The local IPv4 addresses as the tray tip shows them: "192.168.0.7, 10.0.0.3".
//
//   std::string tip = "QVN-Host - " + qvn::host::GetLocalIPAddresses();
#pragma once

#include <ifaddrs.h>

#include <string>

namespace qvn::host {

// The dotted IPv4 addresses of the interfaces that are up, in the system's
// order, joined by ", "; the loopback addresses only when there is no other.
// Empty when the interfaces cannot be listed.
std::string GetLocalIPAddresses();

// The same over a given interface list.
std::string JoinIPv4Addresses(const ifaddrs* interfaces);

}  // namespace qvn::host
