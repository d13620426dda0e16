// ConnectionList: the Host's live connections in order of acceptance, under
// ConnectionListLock, with the auto-reset "EClientDisconnect" signal that a
// connection raises when it ends and the listener waits on.
//
//   list.Add(std::move(connection));                 // listener, after accept
//   if (list.TakeDisconnectSignal()) list.ReapEnded(log_end_reason);
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "common/platform/wake_event.h"
#include "host/connection/client_handler.h"
#include "host/messages/connections_log.h"

namespace qvn::host {

class ConnectionList {
  public:
    ConnectionList() = default;
    // Destroys every connection still listed.
    ~ConnectionList();
    ConnectionList(const ConnectionList&) = delete;
    ConnectionList& operator=(const ConnectionList&) = delete;

    // False when the disconnect signal could not be made.
    bool Valid() const { return disconnect_event_.Valid(); }

    void Add(std::unique_ptr<TClientHandler_RX_Thrd> connection);
    // Entries listed now, ended but unreaped ones included; read without
    // the lock, as the connection limit does.
    size_t Count() const { return count_.load(); }

    // Raised by a connection when it ends; safe from any thread.
    void SignalDisconnect();
    // Clears the signal and tells whether it was raised.
    bool TakeDisconnectSignal();
    // Becomes readable while the signal is raised (for poll).
    int DisconnectDescriptor() const { return disconnect_event_.Descriptor(); }

    // Removes every ended connection, from the last to the first, hands it
    // to `reaped` and destroys it.
    void ReapEnded(const std::function<void(const TClientHandler_RX_Thrd&)>& reaped);
    // Stops all connections at once, then destroys them from the last to
    // the first, without logging.
    void DestroyAll();
    // PeerAddress and ScreenActive of every entry, in list order.
    std::vector<ConnectionSnapshotEntry> Snapshot() const;

  private:
    mutable std::mutex ConnectionListLock;
    std::vector<std::unique_ptr<TClientHandler_RX_Thrd>> connections_;
    std::atomic<size_t> count_ = 0;
    platform::WakeEvent disconnect_event_;
};

}  // namespace qvn::host
