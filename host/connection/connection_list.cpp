#include "host/connection/connection_list.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace qvn::host {

ConnectionList::ConnectionList() : disconnect_event_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ConnectionList::~ConnectionList() {
    DestroyAll();
}

void ConnectionList::Add(std::unique_ptr<TClientHandler_RX_Thrd> connection) {
    const std::lock_guard<std::mutex> guard(ConnectionListLock);
    connections_.push_back(std::move(connection));
    count_ = connections_.size();
}

void ConnectionList::SignalDisconnect() {
    const uint64_t one = 1;
    while (write(disconnect_event_.get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
}

bool ConnectionList::TakeDisconnectSignal() {
    uint64_t count = 0;
    return read(disconnect_event_.get(), &count, sizeof count) == sizeof count && count > 0;
}

void ConnectionList::ReapEnded(const std::function<void(const TClientHandler_RX_Thrd&)>& reaped) {
    std::vector<std::unique_ptr<TClientHandler_RX_Thrd>> ended;
    {
        const std::lock_guard<std::mutex> guard(ConnectionListLock);
        for (size_t index = connections_.size(); index-- > 0;) {
            if (!connections_[index]->Running()) {
                ended.push_back(std::move(connections_[index]));
                connections_.erase(connections_.begin() + std::ptrdiff_t(index));
            }
        }
        count_ = connections_.size();
    }
    // Their threads have finished: destroying them outside the lock keeps
    // the snapshot and the listener's accepting from waiting on a scanner.
    for (std::unique_ptr<TClientHandler_RX_Thrd>& connection : ended) {
        reaped(*connection);
        connection.reset();
    }
}

void ConnectionList::DestroyAll() {
    const std::lock_guard<std::mutex> guard(ConnectionListLock);
    for (const std::unique_ptr<TClientHandler_RX_Thrd>& connection : connections_) {
        connection->RequestStop();
    }
    while (!connections_.empty()) {
        connections_.pop_back();
    }
    count_ = 0;
}

std::vector<ConnectionSnapshotEntry> ConnectionList::Snapshot() const {
    const std::lock_guard<std::mutex> guard(ConnectionListLock);
    std::vector<ConnectionSnapshotEntry> entries;
    entries.reserve(connections_.size());
    for (const std::unique_ptr<TClientHandler_RX_Thrd>& connection : connections_) {
        entries.push_back({connection->PeerAddress(), connection->ScreenActive()});
    }
    return entries;
}

}  // namespace qvn::host
