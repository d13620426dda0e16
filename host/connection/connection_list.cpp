/*
 * Owns the Host's connections in a vector under ConnectionListLock and copies its size into count_
 * after every change, so Count can be read without the lock. ReapEnded moves ended connections out
 * under the lock and destroys them after releasing it; DestroyAll asks every connection to stop,
 * then destroys them while holding it.
 */
#include "host/connection/connection_list.h"

namespace qvn::host {

ConnectionList::~ConnectionList() {
    DestroyAll();
}

void ConnectionList::Add(std::unique_ptr<TClientHandler_RX_Thrd> connection) {
    const std::lock_guard<std::mutex> guard(ConnectionListLock);
    connections_.push_back(std::move(connection));
    count_ = connections_.size();
}

void ConnectionList::SignalDisconnect() {
    disconnect_event_.Raise();
}

bool ConnectionList::TakeDisconnectSignal() {
    return disconnect_event_.Drain();
}

void ConnectionList::ReapEnded(const std::function<void(const TClientHandler_RX_Thrd&)>& reaped) {
    std::vector<std::unique_ptr<TClientHandler_RX_Thrd>> ended;
    {
        const std::lock_guard<std::mutex> guard(ConnectionListLock);
        // Walking from the end lets erase shift only entries already visited: with three entries
        // index takes 2, 1, 0, and on an empty list index-- > 0 is false at once.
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
        // reaped runs before reset, so it always reads a connection that still exists.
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
