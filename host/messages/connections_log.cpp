/*
 * Builds the connections snapshot text and writes it to a fixed file name in the runtime folder.
 * WriteConnectionsLog gets the path from ConnectionsLogPath, takes an exclusive lock on a sibling
 * ".lock" file, formats the text with the current local time and hands it to an atomic replace.
 * Any failing step returns false and leaves the file as it was.
 */
#include "host/messages/connections_log.h"

#include "common/platform/atomic_file.h"
#include "common/platform/folders.h"
#include "host/messages/lingvo_lib.h"

namespace qvn::host {

std::string ConnectionsLogPath() {
    const platform::FolderResult runtime = platform::RuntimeFolder();
    // A nonzero error means the folder cannot be used; the empty path then makes
    // WriteConnectionsLog return false.
    if (runtime.error != 0) {
        return {};
    }
    return runtime.path + "/" + std::string(kConnectionsLogFileName);
}

std::string ConnectionsLogText(const std::vector<ConnectionSnapshotEntry>& connections,
                               const LocalTimeStamp& stamp) {
    std::string text = std::string(HostTextOf(HostText::SnapshotInformationFrom)) + stamp.Date +
                       " (" + stamp.Time + "):\r\n \r\n";
    for (auto entry = connections.rbegin(); entry != connections.rend(); ++entry) {
        const HostText state =
            entry->ScreenActive ? HostText::SnapshotScreenActive : HostText::SnapshotConnected;
        text += entry->PeerAddress + ": " + std::string(HostTextOf(state)) + "\r\n";
    }
    if (connections.empty()) {
        text += std::string(HostTextOf(HostText::SnapshotNoConnections)) + "\r\n";
    }
    return text;
}

bool WriteConnectionsLog(const std::vector<ConnectionSnapshotEntry>& connections) {
    const std::string path = ConnectionsLogPath();
    if (path.empty()) {
        return false;
    }
    // The runtime folder is shared by all users: the file is written under a
    // fresh name and renamed over the old one, never opened through a link.
    const platform::FileLockResult lock =
        platform::FileLock::Acquire(path + ".lock", platform::FileLock::Mode::Exclusive);
    if (!lock.lock) {
        return false;
    }
    const std::string text = ConnectionsLogText(connections, CurrentLocalTimeStamp());
    // The lock object lives until return, so the text is formatted and the file replaced while the
    // lock is held; zero from the replace means saved.
    return platform::ReplaceFileAtomically(path, text, 0644) == 0;
}

}  // namespace qvn::host
