/*
 * Drives the reader with the octets a sender holding the initial key would produce. The cases are
 * one octet at a time, one buffer spanning several units, a header rejected before its payload, an
 * empty socket, and peers that close or reset. The socket cases use the test connection helper and
 * a loopback TCP pair.
 */
#include "common/protocol/message_reader.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include "common/protocol/test_connection.h"

namespace qvn::protocol {
namespace {

// The octets a sender with the initial key puts on the wire for one message.
std::vector<uint8_t> WireMessage(uint16_t type, std::vector<uint8_t> payload) {
    // One key state enciphers the header and then the payload, in the same order the reader
    // deciphers them.
    crypto_lib::LinkCipherState send_key = crypto_lib::kInitialLinkKey;
    std::vector<uint8_t> wire(kMessageHeaderSize);
    BuildMessageHeader(type, uint32_t(payload.size()), std::span(wire).first<kMessageHeaderSize>());
    crypto_lib::EncryptStream64(wire.data(), wire.data(), int32_t(wire.size()), send_key);
    crypto_lib::EncryptStream64(payload.data(), payload.data(), int32_t(payload.size()), send_key);
    wire.insert(wire.end(), payload.begin(), payload.end());
    return wire;
}

TEST(MessageReaderTest, AccumulatesAMessageDeliveredOneOctetAtATime) {
    // The payload is eight octets, the size a Hello must announce; the nine-octet test below is
    // rejected for that rule.
    const std::vector<uint8_t> hello = {'2', '.', '0', 'b', 0, 0, 2, 0};
    const std::vector<uint8_t> wire = WireMessage(kTypeHello, hello);
    MessageReader reader(ProtocolRole::Host);
    EXPECT_FALSE(reader.MessageInProgress());
    // Every octet but the last must leave the event Pending and the reader mid-message, including
    // the switch from header to payload after octet 24.
    for (size_t i = 0; i + 1 < wire.size(); ++i) {
        const ReadEvent event = reader.Take(std::span(wire).subspan(i, 1), false);
        ASSERT_EQ(event.status, ReadStatus::Pending) << i;
        ASSERT_EQ(event.bytes_received, 1u);
        ASSERT_TRUE(reader.MessageInProgress()) << i;
    }
    ReadEvent event = reader.Take(std::span(wire).last(1), false);
    ASSERT_EQ(event.status, ReadStatus::MessageReceived);
    EXPECT_FALSE(reader.MessageInProgress());
    reader.DecipherPayload(event.message.payload);
    EXPECT_EQ(event.message.payload, hello);
}

TEST(MessageReaderTest, TakesNoMoreThanTheCurrentUnitLacks) {
    std::vector<uint8_t> wire = WireMessage(kTypeHello, std::vector<uint8_t>(8, 1));
    const HeaderBytes ping = MakeControlFrame(ControlFrame::Ping);
    wire.insert(wire.end(), ping.begin(), ping.end());
    MessageReader reader(ProtocolRole::Host);

    std::span<const uint8_t> rest(wire);
    // Offered all 56 octets (24 + 8 + 24), the reader stops at the end of the header, and that
    // event is still Pending.
    ReadEvent event = reader.Take(rest, false);
    EXPECT_EQ(event.bytes_received, kMessageHeaderSize);
    rest = rest.subspan(event.bytes_received);
    event = reader.Take(rest, false);
    EXPECT_EQ(event.status, ReadStatus::MessageReceived);
    EXPECT_EQ(event.bytes_received, 8u);
    rest = rest.subspan(event.bytes_received);
    event = reader.Take(rest, false);
    EXPECT_EQ(event.status, ReadStatus::ControlFrameReceived);
    EXPECT_EQ(event.frame, ControlFrame::Ping);
}

TEST(MessageReaderTest, HelloAnnouncingNineOctetsIsRejectedBeforeItsPayload) {
    const std::vector<uint8_t> wire = WireMessage(kTypeHello, std::vector<uint8_t>(9, 0));
    MessageReader reader(ProtocolRole::Host);
    // All 33 octets are offered, but only the header's 24 are taken, because the rejection comes
    // before any payload is read.
    const ReadEvent event = reader.Take(wire, false);
    EXPECT_EQ(event.status, ReadStatus::HeaderRejected);
    EXPECT_EQ(event.rejected_rule, HeaderRule::HelloSizeIsEight);
    EXPECT_EQ(event.bytes_received, kMessageHeaderSize);
}

TEST(MessageReaderTest, ReturnsAtOnceWhenNothingIsThere) {
    TestConnection link;
    // Nothing has been sent, so the receive that does not wait returns at once.
    const ReadEvent event = link.host.reader.ReceiveFrom(link.host.socket_fd, false);
    EXPECT_EQ(event.status, ReadStatus::Pending);
    EXPECT_EQ(event.bytes_received, 0u);
}

TEST(MessageReaderTest, ReportsAClosedOrResetPeerWithItsWinsockNumber) {
    TestConnection closed;
    closed.console_socket.Reset();
    // The peer end has closed, so recv returns 0 and no error code is recorded.
    ReadEvent event = closed.host.Receive();
    EXPECT_EQ(event.status, ReadStatus::SocketFailed);
    EXPECT_EQ(event.failure.errno_value, 0);
    EXPECT_EQ(event.failure.winsock_code, 0);

    // A TCP peer that aborts (linger 0) resets the connection.
    platform::UniqueDescriptor listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Port 0 lets bind pick a free loopback port, which getsockname then reads back for connect.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener.get(), 1), 0);
    ASSERT_EQ(getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
    platform::UniqueDescriptor client(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(connect(client.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    platform::UniqueDescriptor server(accept(listener.get(), nullptr, nullptr));
    // With linger enabled and a timeout of 0, closing the client sends a reset instead of an
    // orderly shutdown, so the server's recv fails with ECONNRESET.
    const linger abort_on_close = {1, 0};
    setsockopt(client.get(), SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof(abort_on_close));
    client.Reset();

    TestEnd host(ProtocolRole::Host, server.get());
    event = host.Receive();
    EXPECT_EQ(event.status, ReadStatus::SocketFailed);
    EXPECT_EQ(event.failure.errno_value, ECONNRESET);
    // The platform mapping must give 10054, the Winsock number for a connection reset.
    EXPECT_EQ(event.failure.winsock_code, 10054);
}

}  // namespace
}  // namespace qvn::protocol
