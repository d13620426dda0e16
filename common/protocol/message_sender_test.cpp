/*
 * Checks MessageSender over the socket pairs of TestConnection and over one loopback TCP pair. The
 * tests cover: the wire octets of Send and SendParts, TCP_NODELAY, a vanished peer, release of a
 * blocked send by teardown or stop, a slow reader, a reader that takes nothing, a wait for the
 * send lock, and a too-short message. Sends larger than the socket buffers can only finish while
 * something reads the other end, so those tests drain it with a PacedReader on its own thread.
 * Where a test needs a stall limit or a stop signal, it builds its own MessageSender on the host
 * descriptor.
 */
#include "common/protocol/message_sender.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "common/protocol/test_connection.h"

namespace qvn::protocol {
namespace {

// Blocks in recv until count octets came; on end of stream or an error it returns the shorter
// vector, so the caller's comparison fails instead of reading garbage.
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

// Each round uses two fresh connections, so both senders start from the same initial key and the
// two wires must match octet for octet.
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

        // 36 octets are the 24-octet header plus the 12-octet payload.
        const std::vector<uint8_t> wire = ReadExactly(one_buffer.host_socket.get(), 36);
        EXPECT_EQ(wire, ReadExactly(two_buffers.host_socket.get(), 36));
        // The header is enciphered in both rounds, so the wire header must differ from the clear
        // one; the payload arrives clear exactly when it was not enciphered.
        EXPECT_FALSE(std::equal(header.begin(), header.end(), wire.begin()));
        EXPECT_EQ(std::vector<uint8_t>(wire.begin() + 24, wire.end()) == payload,
                  !encipher_payload);
    }
}

// Two units in quick succession to a peer that answers nothing: with Nagle's
// algorithm the second waits for the first's acknowledgement, up to 40 ms.
TEST(MessageSenderTest, UnitsOnTcpAreNotHeldBackForThePeersAcknowledgement) {
    // sin_port is left zero, so bind lets the kernel pick a free loopback port and getsockname
    // then reads it back for connect.
    platform::UniqueDescriptor listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(listener.get(), reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(listen(listener.get(), 1), 0);
    ASSERT_EQ(getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &size), 0);
    platform::UniqueDescriptor console(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(connect(console.get(), reinterpret_cast<sockaddr*>(&address), size), 0);
    platform::UniqueDescriptor host(accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    ASSERT_TRUE(host.valid());

    // The MessageSender constructor alone must have set TCP_NODELAY on each end; getsockopt reads
    // it back as nonzero.
    for (const int socket_fd : {host.get(), console.get()}) {
        MessageSender sender(socket_fd);
        int no_delay = 0;
        socklen_t length = sizeof no_delay;
        ASSERT_EQ(getsockopt(socket_fd, IPPROTO_TCP, TCP_NODELAY, &no_delay, &length), 0);
        EXPECT_NE(no_delay, 0);
    }
}

TEST(MessageSenderTest, VanishedPeerFailsTheSendWithoutSignal) {
    // Closing the host end makes the console's write fail with EPIPE, which SendParts reports
    // through Fail.
    TestConnection link;
    link.host_socket.Reset();
    // Without MSG_NOSIGNAL this would end the test program with SIGPIPE.
    const SendResult result = link.console.sender.SendControlFrame(ControlFrame::CloseNotice);
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.errno_value, EPIPE);
}

// Nobody reads the console end and the sender has no stall limit, so the send can only leave
// WaitForRoom through the stop signal or through the shutdown that BeginTeardown does.
TEST(MessageSenderTest, TeardownOrStopReleasesAWaitingSendAndCountsItAsWritten) {
    for (const bool by_stop : {false, true}) {
        SCOPED_TRACE(by_stop);
        TestConnection link;
        StopSignal stop;
        MessageSender sender(link.host.socket_fd, std::nullopt, &stop);  // no stall limit
        // About 100 ms is given for the send to fill the buffer and start waiting for room before
        // it is released.
        std::vector<uint8_t> payload(kMaxPayloadSize);  // far more than the socket buffers hold
        HeaderBytes header = BuildMessageHeader(kTypeScreenUpdate, kMaxPayloadSize);
        SendResult blocked_result{false, 0};
        std::thread sending(
            [&] { blocked_result = sender.SendParts(header, payload, true, true); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (by_stop) {
            stop.Raise();
        } else {
            sender.BeginTeardown();
        }
        sending.join();
        EXPECT_TRUE(blocked_result.succeeded);
        EXPECT_FALSE(sender.Stalled());
        // tearing_down_ stays set, and a stop sets it inside WriteAll, so this send returns
        // success at once without writing.
        EXPECT_TRUE(sender.SendControlFrame(ControlFrame::Ping).succeeded);
    }
}

// Reads from a socket on a thread of its own: a chunk at a time with a pause
// while `trickle` is set, at full speed otherwise, until `total` octets came.
class PacedReader {
  public:
    // thread_ is the last member, so it starts only after socket_fd_, trickle_, received_ and
    // octets_ are initialised.
    PacedReader(int socket_fd, size_t total, bool trickle)
        : socket_fd_(socket_fd),
          trickle_(trickle),
          thread_([this, total] { Run(socket_fd_, total); }) {}
    // A test that failed early leaves the reader waiting: end its read.
    ~PacedReader() {
        // SHUT_RD makes a recv that is still blocked return 0, so the join in Finish cannot hang
        // after an early test failure.
        shutdown(socket_fd_, SHUT_RD);
        Finish();
    }

    void Speed() { trickle_ = false; }
    size_t Received() const { return received_; }
    // Safe to call more than once; octets_ is read only after the reader thread has ended.
    const std::vector<uint8_t>& Finish() {
        if (thread_.joinable()) {
            thread_.join();
        }
        return octets_;
    }

  private:
    static constexpr size_t kChunk = 16384;
    void Run(int socket_fd, size_t total) {
        octets_.resize(total);
        while (received_ < total) {
            // The last recv asks only for the rest. For 524312 octets (24 plus 1 << 19) that is 32
            // full chunks and then 24 octets.
            const size_t want = std::min(kChunk, total - received_);
            const ssize_t got = recv(socket_fd, octets_.data() + received_, want, 0);
            if (got <= 0) {
                octets_.resize(received_);
                return;
            }
            received_ += size_t(got);
            // While trickling, at most 16384 octets are taken every 30 ms.
            if (trickle_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
        }
    }

    const int socket_fd_;
    std::atomic<bool> trickle_;
    std::atomic<size_t> received_ = 0;
    std::vector<uint8_t> octets_;
    std::thread thread_;
};

// Far longer than the paced reader needs to free a chunk of the socket's
// buffer: a reader that takes something now and then never reaches it.
constexpr int64_t kStallLimitMs = 500;

// The 500 ms limit gives a 50 ms poll slice. The reader frees a chunk every 30 ms, so each retried
// write makes progress and the limit is never reached.
TEST(MessageSenderTest, SlowReaderGetsEveryOctetInOrder) {
    TestConnection link;
    MessageSender sender(link.host.socket_fd, kStallLimitMs);
    // The pattern is not periodic over small strides, so a lost, repeated or reordered octet shows
    // up in the comparison.
    std::vector<uint8_t> payload(1 << 19);
    for (size_t i = 0; i < payload.size(); ++i) {
        payload[i] = uint8_t(i * 7 + i / 251);
    }
    HeaderBytes header = BuildMessageHeader(kTypeScreenUpdate, uint32_t(payload.size()));
    PacedReader reader(link.console.socket_fd, kMessageHeaderSize + payload.size(), true);
    ASSERT_TRUE(sender.SendParts(header, payload, true, true).succeeded);

    // The buffers were enciphered in place: they hold what went on the wire.
    const std::vector<uint8_t>& wire = reader.Finish();
    ASSERT_EQ(wire.size(), kMessageHeaderSize + payload.size());
    EXPECT_TRUE(std::equal(header.begin(), header.end(), wire.begin()));
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), wire.begin() + kMessageHeaderSize));
}

// Nobody reads the console end. Once the socket buffer is full, no octet goes out for 500 ms, so
// the send fails with ETIMEDOUT and marks the sender stalled.
TEST(MessageSenderTest, PeerThatTakesNothingFailsTheSendAndEndsTheStream) {
    TestConnection link;
    MessageSender sender(link.host.socket_fd, kStallLimitMs);
    std::vector<uint8_t> payload(kMaxPayloadSize);
    HeaderBytes header = BuildMessageHeader(kTypeScreenUpdate, kMaxPayloadSize);
    const SendResult stalled = sender.SendParts(header, payload, true, false);
    EXPECT_FALSE(stalled.succeeded);
    EXPECT_EQ(stalled.errno_value, ETIMEDOUT);
    EXPECT_TRUE(sender.Stalled());

    // The peer now holds part of a message: nothing may follow it.
    std::vector<uint8_t> sink(kMaxPayloadSize);
    // Draining what got through leaves the buffer empty, so the final recv shows whether anything
    // was written later.
    while (recv(link.console.socket_fd, sink.data(), sink.size(), MSG_DONTWAIT) > 0) {
    }
    // failed_errno_ keeps ETIMEDOUT, so this send fails before writing; the final recv finds
    // nothing, returns -1 and fails with EAGAIN.
    const SendResult later = sender.SendControlFrame(ControlFrame::Ping);
    EXPECT_FALSE(later.succeeded);
    EXPECT_EQ(later.errno_value, ETIMEDOUT);
    EXPECT_EQ(recv(link.console.socket_fd, sink.data(), sink.size(), MSG_DONTWAIT), -1);
}

TEST(MessageSenderTest, WaitForTheSendLockEndsAtTheLimitAndLeavesTheStreamWhole) {
    TestConnection link;
    MessageSender sender(link.host.socket_fd, kStallLimitMs);
    // 2 MiB at 16384 octets per 30 ms takes 128 chunks, about 3.8 s, far longer than the 500 ms
    // the probe may wait for the lock.
    std::vector<uint8_t> payload(2 << 20);
    HeaderBytes header = BuildMessageHeader(kTypeScreenUpdate, uint32_t(payload.size()));
    PacedReader reader(link.console.socket_fd,
                       kMessageHeaderSize + payload.size() + kMessageHeaderSize, true);
    SendResult long_send{false, 0};
    std::thread holder([&] { long_send = sender.SendParts(header, payload, true, false); });
    // Once the reader has octets, the holder has taken the send lock and is in the middle of its
    // write.
    while (reader.Received() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The holder makes progress, so it keeps the lock for seconds; the
    // probe behind it gives up without touching the stream.
    const SendResult probe = sender.SendControlFrame(ControlFrame::Ping);
    EXPECT_FALSE(probe.succeeded);
    EXPECT_EQ(probe.errno_value, ETIMEDOUT);
    EXPECT_FALSE(sender.Stalled());

    // At full speed the reader lets the holder finish, and the Ping after it must follow the whole
    // payload.
    reader.Speed();
    holder.join();
    EXPECT_TRUE(long_send.succeeded);
    ASSERT_TRUE(sender.SendControlFrame(ControlFrame::Ping).succeeded);
    const std::vector<uint8_t>& wire = reader.Finish();
    // The payload was sent clear, so it appears unchanged after its header. The Ping follows as
    // the last header-sized unit, with no octet of the probe between them.
    ASSERT_EQ(wire.size(), 2 * kMessageHeaderSize + payload.size());
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), wire.begin() + kMessageHeaderSize));
    EXPECT_TRUE(std::all_of(wire.end() - kMessageHeaderSize, wire.end(),
                            [](uint8_t octet) { return octet == 0x01; }));
}

// 23 octets is one short of a header; Send refuses it with EINVAL before locking or enciphering
// anything.
TEST(MessageSenderTest, MessageShorterThanAHeaderIsRefused) {
    TestConnection link;
    std::vector<uint8_t> short_message(23);
    const SendResult result = link.console.sender.Send(short_message, true, true);
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.errno_value, EINVAL);
}

}  // namespace
}  // namespace qvn::protocol
