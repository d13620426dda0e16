// The connections snapshot: a small text file listing the Host's current
// connections, which the configuration tool shows and then deletes.
//
//   std::vector<qvn::host::ConnectionSnapshotEntry> list = {{"10.0.0.7", true}};
//   bool saved = qvn::host::WriteConnectionsLog(list);
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/messages/event_log.h"

namespace qvn::host {

inline constexpr std::string_view kConnectionsLogFileName = "QVN_HostConnections.log";

// One connection as the snapshot shows it.
struct ConnectionSnapshotEntry {
    std::string PeerAddress;
    bool ScreenActive = false;  // a screen scanner runs for it
};

// <runtime folder>/QVN_HostConnections.log; empty when the folder is unusable.
std::string ConnectionsLogPath();

// The file's text: "Information from <date> (<time>):", " ", then one line per
// connection from the last in `connections` to the first ("<peer>: Screen
// view/control" or "<peer>: Connected"), or "No connections"; CR LF ends each.
std::string ConnectionsLogText(const std::vector<ConnectionSnapshotEntry>& connections,
                               const LocalTimeStamp& stamp);

// Replaces the snapshot file with the text for `connections`, given in the
// order of the connection list (copied under its lock by the caller). True
// when the file was saved.
bool WriteConnectionsLog(const std::vector<ConnectionSnapshotEntry>& connections);

}  // namespace qvn::host
