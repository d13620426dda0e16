#include "common/protocol/message_sender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "common/protocol/test_connection.h"

namespace qvn::protocol {
namespace {

std::vector<uint8_t> ReadExactly(int socket_fd, size_t count) {
    std::vector<uint8_t> octets(count);
    size_t filled = 0;
    while (filled < count) {
        const ssize_t got = recv(socket_fd, octets.data() + filled, count - filled, 0);
        if (got <= 0) {
            break;
        }
        filled += size_t(got);
    }
    octets.resize(filled);
    return octets;
}

TEST(MessageSenderTest, OneBufferAndTwoBuffersPutTheSameOctetsOnTheWire) {
    const HeaderBytes header = BuildMessageHeader(kTypeInputEvents, 12);
    const std::vector<uint8_t> payload = {1, 0, 10, 0, 20, 0, 128, 0, 65, 0, 0, 0};
    for (const bool encipher_payload : {true, false}) {
        TestConnection one_buffer;
        std::vector<uint8_t> message(header.begin(), header.end());
        message.insert(message.end(), payload.begin(), payload.end());
        ASSERT_TRUE(one_buffer.console.sender.Send(message, true, encipher_payload).succeeded);

        TestConnection two_buffers;
        HeaderBytes header_copy = header;
        std::vector<uint8_t> payload_copy = payload;
        ASSERT_TRUE(
            two_buffers.console.sender.SendParts(header_copy, payload_copy, true, encipher_payload)
                .succeeded);

        const std::vector<uint8_t> wire = ReadExactly(one_buffer.host_socket.get(), 36);
        EXPECT_EQ(wire, ReadExactly(two_buffers.host_socket.get(), 36));
        EXPECT_FALSE(std::equal(header.begin(), header.end(), wire.begin()));
        EXPECT_EQ(std::vector<uint8_t>(wire.begin() + 24, wire.end()) == payload,
                  !encipher_payload);
    }
}

TEST(MessageSenderTest, VanishedPeerFailsTheSendWithoutSignal) {
    TestConnection link;
    link.host_socket.Reset();
    // Without MSG_NOSIGNAL this would end the test program with SIGPIPE.
    const SendResult result = link.console.sender.SendControlFrame(ControlFrame::CloseNotice);
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.errno_value, EPIPE);
}

TEST(MessageSenderTest, TeardownReleasesABlockedSendAndCountsItAsWritten) {
    TestConnection link;
    std::vector<uint8_t> payload(kMaxPayloadSize);  // far more than the socket buffers hold
    SendResult blocked_result{false, 0};
    std::thread sender([&] {
        blocked_result = link.host.SendMessage(kTypeScreenUpdate, std::move(payload), true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    link.host.sender.BeginTeardown();
    sender.join();
    EXPECT_TRUE(blocked_result.succeeded);

    EXPECT_TRUE(link.host.sender.SendControlFrame(ControlFrame::Ping).succeeded);
}

TEST(MessageSenderTest, MessageShorterThanAHeaderIsRefused) {
    TestConnection link;
    std::vector<uint8_t> short_message(23);
    const SendResult result = link.console.sender.Send(short_message, true, true);
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.errno_value, EINVAL);
}

}  // namespace
}  // namespace qvn::protocol
