/*
 * Lists the machine's IPv4 addresses from getifaddrs, keeping only interfaces that are up, and
 * joins them with ", ". Loopback addresses are used only when no other address exists.
 */
#include "host/messages/local_addresses.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>
#include <memory>

namespace qvn::host {
namespace {

// The separator goes only between entries, so a single address has no leading comma.
void Append(std::string& joined, const std::string& address) {
    if (!joined.empty()) {
        joined += ", ";
    }
    joined += address;
}

}  // namespace

std::string JoinIPv4Addresses(const ifaddrs* interfaces) {
    std::string outside;
    std::string loopback;
    for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
            (entry->ifa_flags & IFF_UP) == 0) {
            continue;
        }
        sockaddr_in address;
        std::memcpy(&address, entry->ifa_addr, sizeof address);
        char dotted[INET_ADDRSTRLEN];
        if (inet_ntop(AF_INET, &address.sin_addr, dotted, sizeof dotted) == nullptr) {
            continue;
        }
        Append((entry->ifa_flags & IFF_LOOPBACK) != 0 ? loopback : outside, dotted);
    }
    return outside.empty() ? loopback : outside;
}

std::string GetLocalIPAddresses() {
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) {
        return {};
    }
    // Once getifaddrs succeeds, freeifaddrs runs on every return.
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(interfaces, &freeifaddrs);
    return JoinIPv4Addresses(interfaces);
}

}  // namespace qvn::host
