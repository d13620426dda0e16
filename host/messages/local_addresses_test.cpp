/*
 * Checks JoinIPv4Addresses on hand-built interface lists, so the result does not depend on the
 * test machine's real interfaces.
 */
#include "host/messages/local_addresses.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

#include <deque>

namespace qvn::host {
namespace {

// A hand-made interface list in the layout getifaddrs gives.
class InterfaceList {
  public:
    // Both deques keep earlier elements in place as new ones are added, so ifa_addr and ifa_next
    // stay valid. Each new entry is linked from the one before it, and its own ifa_next is null
    // because emplace_back value-initializes it.
    void Add(const char* name, int family, const char* address, unsigned flags) {
        sockaddr_in& socket_address = addresses_.emplace_back();
        socket_address.sin_family = static_cast<sa_family_t>(family);
        // The address is always parsed as IPv4, even for an AF_INET6 entry; only the family field
        // marks such an entry as not IPv4.
        inet_pton(AF_INET, address, &socket_address.sin_addr);
        ifaddrs& entry = entries_.emplace_back();
        entry.ifa_name = const_cast<char*>(name);
        entry.ifa_flags = flags;
        entry.ifa_addr = reinterpret_cast<sockaddr*>(&socket_address);
        if (entries_.size() > 1) {
            entries_[entries_.size() - 2].ifa_next = &entry;
        }
    }
    const ifaddrs* First() const { return entries_.empty() ? nullptr : &entries_.front(); }

  private:
    std::deque<sockaddr_in> addresses_;
    std::deque<ifaddrs> entries_;
};

TEST(JoinIPv4AddressesTest, ListsUpInterfacesInOrderAndLoopbackOnlyAlone) {
    InterfaceList interfaces;
    interfaces.Add("lo", AF_INET, "127.0.0.1", IFF_UP | IFF_LOOPBACK);
    interfaces.Add("eth0", AF_INET, "192.168.0.7", IFF_UP);
    interfaces.Add("eth1", AF_INET, "10.9.9.9", 0);
    interfaces.Add("eth2", AF_INET6, "0.0.0.0", IFF_UP);
    interfaces.Add("eth3", AF_INET, "10.0.0.3", IFF_UP);
    // eth1 is not up and eth2 is not AF_INET, so both are dropped; lo is dropped because other
    // addresses exist.
    EXPECT_EQ(JoinIPv4Addresses(interfaces.First()), "192.168.0.7, 10.0.0.3");

    InterfaceList loopback_only;
    loopback_only.Add("lo", AF_INET, "127.0.0.1", IFF_UP | IFF_LOOPBACK);
    EXPECT_EQ(JoinIPv4Addresses(loopback_only.First()), "127.0.0.1");
    EXPECT_EQ(JoinIPv4Addresses(nullptr), "");
}

}  // namespace
}  // namespace qvn::host
