// Test support: a console written from the wire protocol alone, on a TCP
// connection to a Host or on one end of a socket pair. It runs the
// handshake with or without a Security Key and sends commands.
//
//   auto console = TestConsole::Connect(port);
//   ASSERT_EQ(console->Authenticate(), TestConsole::Outcome::Welcomed);
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <memory>
#include <numeric>
#include <optional>
#include <span>
#include <vector>

#include "common/crypto_lib/crypto_lib.h"
#include "common/platform/unique_descriptor.h"
#include "common/protocol/connection_wait.h"
#include "common/protocol/keep_alive.h"
#include "common/protocol/message_reader.h"
#include "common/protocol/message_sender.h"

namespace qvn::host::testing {

class TestConsole {
  public:
    explicit TestConsole(platform::UniqueDescriptor socket)
        : socket_(std::move(socket)),
          sender_(socket_.get()),
          reader_(protocol::ProtocolRole::Console) {}

    // Connects to 127.0.0.1:port, from a loopback address of its own when
    // given; empty when nobody listens there.
    static std::unique_ptr<TestConsole> Connect(uint16_t port, const char* source = nullptr) {
        platform::UniqueDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (source != nullptr) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            inet_pton(AF_INET, source, &local.sin_addr);
            if (bind(socket.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
                return nullptr;
            }
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
            0) {
            return nullptr;
        }
        return std::make_unique<TestConsole>(std::move(socket));
    }

    int Socket() const { return socket_.get(); }

    // Closing then resets the connection and leaves no TIME_WAIT behind:
    // thousands of bound source ports would otherwise keep other tests'
    // Hosts from binding the ports they picked.
    void ResetOnClose() {
        const linger reset{1, 0};
        setsockopt(socket_.get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }

    // Deciphers a received payload that the Host enciphered; every such
    // payload must pass here, in order, or the next header fails its check.
    void DecipherPayload(std::span<uint8_t> payload) { reader_.DecipherPayload(payload); }

    // The next whole unit, rejection or failure; Pending when nothing came
    // within the limit.
    protocol::ReadEvent Receive(int64_t limit_ms = 10000) {
        const int64_t deadline = protocol::SteadyClockMilliseconds() + limit_ms;
        for (;;) {
            const protocol::WaitResult woke = protocol::WaitForReadable(
                socket_.get(), stop_, deadline, protocol::SteadyClockMilliseconds());
            if (woke != protocol::WaitResult::Readable) {
                return {};
            }
            protocol::ReadEvent event = reader_.ReceiveFrom(socket_.get(), authenticated_);
            if (event.status != protocol::ReadStatus::Pending) {
                return event;
            }
        }
    }

    // The control frame that arrives next; empty when something else does.
    std::optional<protocol::ControlFrame> ReceiveControlFrame(int64_t limit_ms = 10000) {
        const protocol::ReadEvent event = Receive(limit_ms);
        if (event.status != protocol::ReadStatus::ControlFrameReceived) {
            return std::nullopt;
        }
        return event.frame;
    }

    // True once the Host has closed the connection (after any units left).
    bool ClosedByHost(int64_t limit_ms = 10000) {
        for (;;) {
            const protocol::ReadEvent event = Receive(limit_ms);
            if (event.status == protocol::ReadStatus::SocketFailed) {
                return true;
            }
            if (event.status == protocol::ReadStatus::Pending) {
                return false;
            }
        }
    }

    bool Send(uint16_t type, std::vector<uint8_t> payload, bool encipher_payload = true) {
        protocol::HeaderBytes header = protocol::BuildMessageHeader(type, uint32_t(payload.size()));
        return sender_.SendParts(header, payload, true, encipher_payload).succeeded;
    }
    bool SendCommand(uint16_t type) { return Send(type, {}, false); }
    // A header announcing `announced` octets followed by only `sent` of them.
    bool SendPartOfMessage(uint16_t type, uint32_t announced, size_t sent) {
        protocol::HeaderBytes header = protocol::BuildMessageHeader(type, announced);
        std::vector<uint8_t> part(sent, 0x5A);
        return sender_.SendParts(header, part, true, false).succeeded;
    }
    // Raw octets, as a slow or broken console would send them.
    bool SendRaw(std::span<const uint8_t> octets) {
        return send(socket_.get(), octets.data(), octets.size(), MSG_NOSIGNAL) ==
               ssize_t(octets.size());
    }
    bool SendControlFrame(protocol::ControlFrame frame) {
        return sender_.SendControlFrame(frame).succeeded;
    }
    bool SendHello() { return Send(protocol::kTypeHello, {'2', '.', '0', 'b', 0, 0, 2, 0}); }

    enum class Outcome {
        Welcomed,
        Refused,       // a control frame in place of the Challenge; see refusal
        KeyMismatch,   // a CloseNotice in place of the Welcome
        BadChallenge,  // a Challenge this console cannot read
        Failed,        // anything else
    };

    // Hello, Challenge, Response, Welcome. private_key: the private key
    // string of the Security Key, empty for a Host without one. A wrong
    // digest is sent when asked.
    Outcome Authenticate(const OctetString& private_key = {}, bool wrong_digest = false) {
        if (!SendHello()) {
            return Outcome::Failed;
        }
        protocol::ReadEvent challenge_event = Receive();
        if (challenge_event.status == protocol::ReadStatus::ControlFrameReceived) {
            refusal = challenge_event.frame;
            return Outcome::Refused;
        }
        if (challenge_event.status != protocol::ReadStatus::MessageReceived) {
            return Outcome::Failed;
        }
        std::vector<uint8_t>& payload = challenge_event.message.payload;
        reader_.DecipherPayload(payload);
        std::optional<crypto_lib::LinkCipherState> challenge = ReadChallenge(payload, private_key);
        if (!challenge) {
            return Outcome::BadChallenge;
        }
        const std::vector<uint8_t> response = MakeResponse(*challenge, private_key, wrong_digest);
        if (response.empty() || !Send(protocol::kTypeResponse, response)) {
            return Outcome::Failed;
        }
        protocol::ReadEvent welcome = Receive();
        if (welcome.status == protocol::ReadStatus::ControlFrameReceived &&
            welcome.frame == protocol::ControlFrame::CloseNotice) {
            return Outcome::KeyMismatch;
        }
        if (welcome.status != protocol::ReadStatus::MessageReceived) {
            return Outcome::Failed;
        }
        reader_.DecipherPayload(welcome.message.payload);
        welcome_payload = welcome.message.payload;
        sender_.SetSendKey(*challenge);
        reader_.SetReceiveKey(*challenge);
        authenticated_ = true;
        return Outcome::Welcomed;
    }

    // A Ping answered by a Pong: everything sent before it has been handled.
    bool RoundTrip() {
        return SendControlFrame(protocol::ControlFrame::Ping) &&
               ReceiveControlFrame() == protocol::ControlFrame::Pong;
    }

    std::optional<protocol::ControlFrame> refusal;
    std::vector<uint8_t> welcome_payload;

  private:
    static std::optional<crypto_lib::LinkCipherState> ReadChallenge(
        const std::vector<uint8_t>& payload, const OctetString& private_key) {
        std::array<uint8_t, 256> block{};
        size_t block_length = 0;
        if (payload.size() == 11 && payload[0] == 0) {
            std::copy(payload.begin() + 1, payload.end(), block.begin());
            block_length = 10;
        } else if (payload.size() > 38 && payload[0] == 1) {
            const int32_t length =
                crypto_lib::RSADecryptBuffer(std::span(payload).subspan(1), block, private_key);
            block_length = length > 0 ? size_t(length) : 0;
        }
        if (block_length != 10) {
            return std::nullopt;
        }
        crypto_lib::LinkCipherState challenge;
        std::copy(block.begin() + 2, block.begin() + 10, challenge.begin());
        const uint16_t sum = std::accumulate(challenge.begin(), challenge.end(), uint16_t(0));
        if (block[0] != uint8_t(sum) || block[1] != uint8_t(sum >> 8)) {
            return std::nullopt;
        }
        return challenge;
    }

    static std::vector<uint8_t> MakeResponse(const crypto_lib::LinkCipherState& challenge,
                                             const OctetString& private_key, bool wrong_digest) {
        std::array<uint8_t, crypto_lib::kDigestOctets> digest{};
        if (crypto_lib::MD5OfBuffer(challenge, digest) != int32_t(digest.size())) {
            return {};
        }
        if (wrong_digest) {
            digest[0] ^= 0x5A;
        }
        if (private_key.empty()) {
            return {digest.begin(), digest.end()};
        }
        std::array<uint8_t, 256> enciphered{};
        const int32_t length = crypto_lib::RSAEncryptBuffer(digest, enciphered, private_key);
        if (length < 1) {
            return {};
        }
        return {enciphered.begin(), enciphered.begin() + length};
    }

    platform::UniqueDescriptor socket_;
    protocol::StopSignal stop_;
    protocol::MessageSender sender_;
    protocol::MessageReader reader_;
    bool authenticated_ = false;
};

}  // namespace qvn::host::testing
