// Test helper: a Unix datagram socket standing in for systemd's
// notification socket; NOTIFY_SOCKET names it while it lives.
//
//   NotifySocket notify(folders.Path("notify"));  // then start the service
//   EXPECT_THAT(notify.Messages(), ElementsAre(kNotifyStartPending, kNotifyRunning, ...));
#pragma once

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/platform/unique_descriptor.h"

namespace qvn::host {

// The messages of the Host's three service states, as systemd receives them.
inline const std::string kNotifyStartPending =
    "STATUS=QVN-Host is starting\nEXTEND_TIMEOUT_USEC=8000000";
inline const std::string kNotifyRunning = "READY=1\nSTATUS=QVN-Host is running";
inline const std::string kNotifyStopped = "STOPPING=1\nSTATUS=QVN-Host is stopping";

class NotifySocket {
  public:
    explicit NotifySocket(const std::string& path)
        : socket_(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        bound_ =
            bind(socket_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        setenv("NOTIFY_SOCKET", path.c_str(), 1);
    }
    ~NotifySocket() { unsetenv("NOTIFY_SOCKET"); }

    bool bound() const { return bound_; }

    // The messages that have arrived since the last call, in order.
    std::vector<std::string> Messages() const {
        std::vector<std::string> messages;
        char buffer[4096];
        for (;;) {
            const ssize_t got = recv(socket_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
            if (got < 0) {
                return messages;
            }
            messages.emplace_back(buffer, static_cast<size_t>(got));
        }
    }

  private:
    platform::UniqueDescriptor socket_;
    bool bound_ = false;
};

}  // namespace qvn::host
