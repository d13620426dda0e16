// Test support: the connection engine on socket pairs. Each test gets
// connection threads listed in a ConnectionList of its own, running with the
// given screen devices, and a TestConsole on the other end of each socket.
//
//   class MyTest : public EngineFixture<RecordingDevices> {};
//   Pair pair = ConnectAuthenticated();  // pair.host runs, pair.console is welcomed
#pragma once

#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "common/protocol/keep_alive.h"
#include "host/connection/client_handler.h"
#include "host/connection/connection_list.h"
#include "host/connection/test_console.h"
#include "host/messages/logging_fixture.h"

namespace qvn::host {

template <typename Devices>
class EngineFixture : public LoggingFixture {
  protected:
    void SetUp() override {
        LoggingFixture::SetUp();
        setenv("QVN_CRYPTO_LIBRARY", QVN_BIN_DIR "/libqvn_crypto.so", 1);
    }
    void TearDown() override {
        list_.DestroyAll();
        unsetenv("QVN_CRYPTO_LIBRARY");
        LoggingFixture::TearDown();
    }

    struct Pair {
        TClientHandler_RX_Thrd* host;
        std::unique_ptr<testing::TestConsole> console;
    };
    // A connection thread on one end of a socket pair, listed and running,
    // and a console on the other end.
    Pair Connect() {
        int ends[2] = {-1, -1};
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        auto connection = std::make_unique<TClientHandler_RX_Thrd>(
            platform::UniqueDescriptor(ends[0]), "127.0.0.1", environment_, list_);
        TClientHandler_RX_Thrd* host = connection.get();
        list_.Add(std::move(connection));
        EXPECT_TRUE(host->Start());
        return {host, std::make_unique<testing::TestConsole>(platform::UniqueDescriptor(ends[1]))};
    }
    Pair ConnectAuthenticated() {
        Pair pair = Connect();
        EXPECT_EQ(pair.console->Authenticate(), testing::TestConsole::Outcome::Welcomed);
        return pair;
    }

    // Waits on the disconnect signal until the connection has ended.
    bool WaitUntilEnded(const TClientHandler_RX_Thrd& connection, int64_t limit_ms = 10000) {
        const int64_t deadline = protocol::SteadyClockMilliseconds() + limit_ms;
        while (connection.Running() && protocol::SteadyClockMilliseconds() < deadline) {
            pollfd watch = {list_.DisconnectDescriptor(), POLLIN, 0};
            poll(&watch, 1, 100);
            list_.TakeDisconnectSignal();
        }
        return !connection.Running();
    }

    Devices devices_;
    std::optional<IPFilterList> filters_;
    ConnectionEnvironment environment_{HostSettings(), filters_, protocol::HostTimeouts(0),
                                       false,          devices_, [](const WindowMessage&) {}};
    ConnectionList list_;  // last: its connections go before what they use
};

}  // namespace qvn::host
