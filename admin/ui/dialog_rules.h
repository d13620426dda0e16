// What the Admin's dialogs accept, as plain functions: the Add / Properties
// entry (names, address, port) and a new Master Key with its confirmation.
// Each answers the message to show, or the accepted value.
//
//   HostEntryCheck check = CheckHostEntry({"lab-3", "10.0.0.7", false, "0080"});
//   check.port_text;  // "80"
#pragma once

#include <string>

#include "admin/addressbook/work_station_info.h"

namespace qvn::admin {

inline constexpr int kMasterKeyMinimumLength = 8;

struct HostEntry {
    std::string display_name;
    std::string address;
    bool use_default_port = true;
    std::string port_text;
};

struct HostEntryCheck {
    std::string error;      // empty when the entry is accepted
    std::string port_text;  // the port as decimal text, when accepted
};

// Refuses an empty name or address and a port that is not a whole number
// from 1 to 65535 (a TCP port cannot be larger).
HostEntryCheck CheckHostEntry(const HostEntry& entry);

// The message for a new Master Key, or empty when it is accepted: a
// mismatch of the confirmation, overridden by a key that is too short.
std::string CheckNewMasterKey(const std::string& key, const std::string& confirmation);

}  // namespace qvn::admin
