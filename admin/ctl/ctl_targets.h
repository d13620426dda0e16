// The Hosts a qvnctl command names: display names of the address book (with
// their stored sealed keys) or ADDRESS[:PORT], or the whole book with --all.
//
//   CtlTargets targets = ResolveTargets({"lab-3", "10.0.0.7:5300"}, false, book.WorkStations);
//   if (!targets.error.empty()) { /* usage error */ }
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "admin/addressbook/address_book.h"

namespace qvn::admin {

struct CtlTarget {
    std::string name;     // the display name, or the HOST as given
    std::string address;  // a dotted address or a DNS name
    int32_t port = kDefaultPort;
    OctetString sealed_key;  // from the address book; empty for none
};

struct CtlTargets {
    std::vector<CtlTarget> targets;
    std::string error;  // a usage error: a HOST with a port that is no port
};

// Book names first (the first record of that name), then ADDRESS[:PORT]. A
// port outside 1..65535 in a HOST is a usage error; in the book it is kept
// and the Host fails when it is reached.
CtlTargets ResolveTargets(const std::vector<std::string>& hosts, bool all,
                          const WorkStationList& book);

}  // namespace qvn::admin
