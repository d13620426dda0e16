// Test support for console connections: an owner that records the four
// events and lets a test wait for them, the console's shared state, and a TCP
// connect to a local port.
//
//   ConsoleWorld world;
//   auto connection = world.Connect(port, "lab-3");  // started
//   ASSERT_TRUE(world.owner.WaitFor(Event::Ready));
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "admin/connection/client_handler.h"
#include "common/platform/platform_test_support.h"
#include "common/protocol/test_connection.h"

namespace qvn::admin::testing {

enum class Event { Ready, Ended, ScreenClosed, NeedKey };

using platform::testing::Eventually;

// A Ping from a protocol end answered by a Pong: everything sent before it
// has been handled by the other end.
inline bool PingRoundTrip(protocol::TestEnd& end) {
    if (!end.sender.SendControlFrame(protocol::ControlFrame::Ping).succeeded) {
        return false;
    }
    for (;;) {
        const protocol::ReadEvent event = end.Receive();
        if (event.status != protocol::ReadStatus::ControlFrameReceived) {
            return false;
        }
        if (event.frame == protocol::ControlFrame::Pong) {
            return true;
        }
    }
}

class RecordingOwner : public ConnectionOwner {
  public:
    void OnConnectionReady(TClientHandler_RX_Thrd&) override { Record(Event::Ready); }
    void OnConnectionEnded(TClientHandler_RX_Thrd&) override { Record(Event::Ended); }
    void OnScreenClosed(TClientHandler_RX_Thrd&) override { Record(Event::ScreenClosed); }
    void OnNeedSecurityKey(TClientHandler_RX_Thrd&) override { Record(Event::NeedKey); }

    // True once the event has happened (at any time so far) within the limit.
    bool WaitFor(Event event, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, limit, [&] { return Count(event) > 0; });
    }

    int Count(Event event) const {
        int count = 0;
        for (Event seen : events_) {
            count += seen == event ? 1 : 0;
        }
        return count;
    }

    int CountNow(Event event) {
        std::lock_guard guard(lock_);
        return Count(event);
    }

  private:
    void Record(Event event) {
        {
            std::lock_guard guard(lock_);
            events_.push_back(event);
        }
        changed_.notify_all();
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

// A loopback TCP connection to port; an invalid descriptor when refused.
inline platform::UniqueDescriptor ConnectLoopback(uint16_t port) {
    platform::UniqueDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return {};
    }
    return socket;
}

struct ConsoleWorld {
    TimeoutSetting timeouts;
    WorkingKeyStore working_key;
    KeyWaitList key_wait_list;
    ConsoleShared shared{timeouts, working_key, key_wait_list};
    RecordingOwner owner;

    std::unique_ptr<TClientHandler_RX_Thrd> Start(platform::UniqueDescriptor socket,
                                                  const std::string& name,
                                                  const OctetString& stored_key = {}) {
        auto connection = std::make_unique<TClientHandler_RX_Thrd>(
            std::move(socket), stored_key, "127.0.0.1", name, shared, owner);
        connection->Start();
        return connection;
    }

    std::unique_ptr<TClientHandler_RX_Thrd> Connect(uint16_t port, const std::string& name,
                                                    const OctetString& stored_key = {}) {
        return Start(ConnectLoopback(port), name, stored_key);
    }
};

}  // namespace qvn::admin::testing
