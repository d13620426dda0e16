// Test support: a connected pair of stream sockets and one protocol end on
// each, receiving with the same wait-and-read loop a connection thread runs.
//
//   qvn::protocol::TestConnection link;
//   link.console.SendMessage(kTypeHello, hello, true);
//   qvn::protocol::ReadEvent event = link.host.Receive();
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <vector>

#include "common/platform/unique_descriptor.h"
#include "common/protocol/connection_wait.h"
#include "common/protocol/keep_alive.h"
#include "common/protocol/message_reader.h"
#include "common/protocol/message_sender.h"

namespace qvn::protocol {

struct TestEnd {
    TestEnd(ProtocolRole role, int socket_fd)
        : socket_fd(socket_fd), sender(socket_fd), reader(role) {}

    // Waits (at most 10 s) until a whole unit, a rejection or a failure arrives.
    ReadEvent Receive() {
        const int64_t deadline = SteadyClockMilliseconds() + 10000;
        for (;;) {
            const WaitResult woke =
                WaitForReadable(socket_fd, stop, deadline, SteadyClockMilliseconds());
            if (woke != WaitResult::Readable) {
                return {};
            }
            ReadEvent event = reader.ReceiveFrom(socket_fd, authenticated);
            if (event.status != ReadStatus::Pending) {
                return event;
            }
        }
    }

    SendResult SendMessage(uint16_t type, std::vector<uint8_t> payload, bool encipher_payload) {
        HeaderBytes header = BuildMessageHeader(type, uint32_t(payload.size()));
        return sender.SendParts(header, payload, true, encipher_payload);
    }

    void Authenticate(const crypto_lib::LinkCipherState& challenge) {
        sender.SetSendKey(challenge);
        reader.SetReceiveKey(challenge);
        authenticated = true;
    }

    int socket_fd;
    bool authenticated = false;
    StopSignal stop;
    MessageSender sender;
    MessageReader reader;
};

struct TestConnection {
    TestConnection() : TestConnection(MakePair()) {}

    platform::UniqueDescriptor host_socket;
    platform::UniqueDescriptor console_socket;
    TestEnd host;
    TestEnd console;

  private:
    struct Pair {
        int host;
        int console;
    };
    static Pair MakePair() {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
            fds[0] = fds[1] = -1;  // every send and receive then fails the test
        }
        return {fds[0], fds[1]};
    }
    explicit TestConnection(Pair pair)
        : host_socket(pair.host),
          console_socket(pair.console),
          host(ProtocolRole::Host, pair.host),
          console(ProtocolRole::Console, pair.console) {}
};

}  // namespace qvn::protocol
