/*
 * Tests the console connection against a fake Host that speaks the protocol by hand over a socket
 * pair, and against sockets that close, reset, stop reading or never connect. FakeHostTest starts
 * the connection in SetUp, so the connection's thread sends its Hello at once and every test's
 * first read is that Hello; Handshake then drives the exchange to Ready. The tests then send
 * screen bands, refusals or out-of-order messages, and check the texts and kinds in
 * ConnectionFacts and the events the owner counted. DirectScreen applies bands through
 * ApplyPendingScreenUpdate, while IdleScreen never does, to show that closing or destroying still
 * ends cleanly.
 */
#include "admin/connection/client_handler.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <thread>

#include "admin/connection/connection_testing.h"
#include "admin/screen/band_testing.h"
#include "admin/screen/screen_decoder.h"
#include "common/crypto_lib/crypto_lib.h"
#include "common/crypto_lib/crypto_test_vectors.h"
#include "common/protocol/test_connection.h"

namespace qvn::admin {
namespace {

using protocol::ControlFrame;
using protocol::MainMessageKind;
using protocol::ReadStatus;
using testing::ConsoleWorld;
using testing::Event;

// The eight challenge bytes the fake Host sends in Handshake and then uses to authenticate its own
// end.
constexpr protocol::ChallengeBytes kChallenge = {3, 1, 4, 1, 5, 9, 2, 6};

// The host end of a socket pair, speaking the protocol by hand.
class FakeHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        int fds[2];
        // fds[0] is the fake Host's end and fds[1] the console's; host_socket_ owns the descriptor
        // that host_ speaks on.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        host_socket_.Reset(fds[0]);
        host_ = std::make_unique<protocol::TestEnd>(protocol::ProtocolRole::Host, fds[0]);
        // The connection's thread starts here and sends its Hello, before any test body runs.
        connection_ = world_.Start(platform::UniqueDescriptor(fds[1]), "lab-3");
    }

    // Hello in, clear Challenge out, Response in, Welcome out.
    void Handshake(std::vector<uint8_t> welcome = {'2', '.', '0', 'b', 0, 0, 2, 1, 0}) {
        protocol::ReadEvent hello = host_->Receive();
        ASSERT_EQ(hello.status, ReadStatus::MessageReceived);
        host_->reader.DecipherPayload(hello.message.payload);
        // The Hello payload carries the same six-octet version field, followed by two more octets.
        EXPECT_EQ(hello.message.payload, (std::vector<uint8_t>{'2', '.', '0', 'b', 0, 0, 2, 0}));
        // Three leading octets, then the eight challenge bytes; the console answers this clear
        // Challenge without being given a key.
        std::vector<uint8_t> challenge = {0, 31, 0};
        challenge.insert(challenge.end(), kChallenge.begin(), kChallenge.end());
        ASSERT_TRUE(host_->SendMessage(protocol::kTypeChallenge, challenge, true).succeeded);
        protocol::ReadEvent response = host_->Receive();
        ASSERT_EQ(response.status, ReadStatus::MessageReceived);
        host_->reader.DecipherPayload(response.message.payload);
        // Only the length of the Response is checked, not its contents.
        EXPECT_EQ(response.message.payload.size(), 16u);
        ASSERT_TRUE(host_->SendMessage(protocol::kTypeWelcome, welcome, true).succeeded);
        // The fake end takes the same challenge bytes it sent, so both ends are authenticated
        // before the test goes on.
        host_->Authenticate(kChallenge);
        ASSERT_TRUE(world_.owner.WaitFor(Event::Ready));
    }

    void SendBand(const protocol::ScreenUpdateGeometry& geometry, std::vector<uint8_t> payload) {
        protocol::HeaderBytes header;
        protocol::BuildScreenUpdateHeader(geometry, uint32_t(payload.size()), header);
        // The header is built from the geometry and the compressed payload's length, so a short
        // payload still has a header that matches it.
        ASSERT_TRUE(host_->sender.SendParts(header, payload, true, false).succeeded);
    }

    bool ReceivesCloseNotice() {
        for (;;) {
            protocol::ReadEvent event = host_->Receive();
            // Any message, or a closed or failed link, means no CloseNotice came; other control
            // frames are skipped.
            if (event.status != ReadStatus::ControlFrameReceived) {
                return false;
            }
            if (event.frame == ControlFrame::CloseNotice) {
                return true;
            }
        }
    }

    ConnectionFacts EndedFacts() {
        // EXPECT, not ASSERT, because the helper has to return the facts either way.
        EXPECT_TRUE(world_.owner.WaitFor(Event::Ended));
        return connection_->Facts();
    }

    // Declared first, so the library is loaded before world_ and connection_ are built and is
    // unloaded only after both are gone.
    crypto_lib::testing::ScopedCryptoLibrary library_{QVN_BIN_DIR "/libqvn_crypto.so"};
    ConsoleWorld world_;
    platform::UniqueDescriptor host_socket_;
    std::unique_ptr<protocol::TestEnd> host_;
    std::unique_ptr<TClientHandler_RX_Thrd> connection_;
};

using testing::CompressBand;

// A screen whose bands are applied on the connection thread, as qvnctl does.
struct DirectScreen : ScreenSink {
    explicit DirectScreen(TClientHandler_RX_Thrd& connection) : connection(connection) {}
    void OnBandWaiting() override {
        // The decoder's result tells the connection whether the band was applied; a band that
        // fails to decode ends the connection.
        connection.ApplyPendingScreenUpdate([&](const auto& geometry, auto payload) {
            std::lock_guard guard(lock);
            return decoder.Apply(geometry, payload, frame).applied;
        });
    }
    uint32_t Pixel(int x, int y) {
        std::lock_guard guard(lock);
        // Until a band has been applied the frame has no width, so a read returns 0xFFFFFFFF and
        // never reads outside the frame.
        return frame.Width() > x ? frame.Pixel(x, y) : 0xFFFFFFFF;
    }
    TClientHandler_RX_Thrd& connection;
    std::mutex lock;
    ScreenDecoder decoder;
    FrameBuffer frame;
};

// A screen whose owner never gets round to applying bands.
struct IdleScreen : ScreenSink {
    void OnBandWaiting() override { ++waiting; }
    std::atomic<int> waiting = 0;
};

TEST_F(FakeHostTest, WelcomeFieldsAndScreenUpdatesReachTheOwner) {
    Handshake();
    ConnectionFacts facts = connection_->Facts();
    EXPECT_TRUE(facts.authenticated);
    EXPECT_EQ(facts.HostVersion, "2.0b");
    EXPECT_EQ(facts.HostPlatform, 2);
    EXPECT_EQ(facts.HostIsService, 1);

    auto screen = std::make_shared<DirectScreen>(*connection_);
    connection_->AttachScreen(screen);
    SendBand({0, 0, 1, 1, 4, 2, 3}, CompressBand({0x30, 0x20, 0x10, 0}));
    // The connection handles messages in order, so a completed ping shows the band before it was
    // applied.
    ASSERT_TRUE(testing::PingRoundTrip(*host_));
    // The octets 0x30, 0x20, 0x10 of the band read back as the pixel 0x102030.
    EXPECT_EQ(screen->Pixel(0, 0), 0x102030u);

    // Three octets where a row needs four: the band does not decode and the connection ends with a
    // synchronization error.
    SendBand({0, 0, 1, 1, 4, 2, 3}, CompressBand({1, 2, 3}));  // one row is 4 octets
    facts = EndedFacts();
    EXPECT_EQ(facts.EndReason,
              "Connection with \"lab-3\" was rejected (link's synchronization error). error:d2");
    EXPECT_EQ(facts.EndKind, MainMessageKind::Warning);
    // Ending with a screen attached reports OnScreenClosed exactly once.
    EXPECT_EQ(world_.owner.CountNow(Event::ScreenClosed), 1);
    EXPECT_TRUE(ReceivesCloseNotice());
}

TEST_F(FakeHostTest, AVersionWithoutZeroOctetReadsAsEmpty) {
    // The six version octets hold no zero, so the version reads as empty; the octets after them
    // still give platform 1 and security level 1.
    Handshake({'2', '.', '0', 'b', 'x', 'y', 1, 0, 1});
    EXPECT_EQ(connection_->Facts().HostVersion, "");
    EXPECT_EQ(connection_->Facts().HostSecurityLevel, 1);
}

TEST_F(FakeHostTest, ClosingTheWindowWhileABandWaitsReleasesTheConnection) {
    Handshake();
    auto screen = std::make_shared<IdleScreen>();
    connection_->AttachScreen(screen);
    SendBand({0, 0, 1, 1, 4, 2, 3}, CompressBand({0, 0, 0, 0}));
    // The band is waiting on an owner that never applies it.
    ASSERT_TRUE(testing::Eventually([&] { return screen->waiting == 1; }));
    connection_->CloseScreen();
    ASSERT_TRUE(world_.owner.WaitFor(Event::ScreenClosed));
    // After CloseScreen no further band reaches the sink, and the connection itself stays up.
    SendBand({0, 0, 1, 1, 4, 2, 3}, CompressBand({0, 0, 0, 0}));  // dropped: no screen
    ASSERT_TRUE(testing::PingRoundTrip(*host_));
    EXPECT_EQ(screen->waiting, 1);
    EXPECT_EQ(world_.owner.CountNow(Event::Ended), 0);

    // Destroying while a band waits ends at once, too.
    auto second = std::make_shared<IdleScreen>();
    connection_->AttachScreen(second);
    SendBand({0, 0, 1, 1, 4, 2, 3}, CompressBand({0, 0, 0, 0}));
    ASSERT_TRUE(testing::Eventually([&] { return second->waiting == 1; }));
    // Destroy returns even though a band is still waiting, and reports the second screen closed.
    connection_->Destroy();
    EXPECT_EQ(world_.owner.CountNow(Event::ScreenClosed), 2);
    // An end asked for by the console leaves no text.
    EXPECT_EQ(connection_->Facts().EndReason, "");
}

TEST_F(FakeHostTest, SentMessagesArriveInOrderAlsoWhenTheOwnerStopsAtOnce) {
    Handshake();
    const std::vector<uint8_t> depth = {2};
    const std::vector<uint8_t> input = {1, 0, 0, 0, 0x41, 0, 0, 0};
    ASSERT_TRUE(connection_->SendCommand(protocol::kTypeStartScreen));
    ASSERT_TRUE(connection_->Send(protocol::kTypeSetColorDepth, depth, true));
    ASSERT_TRUE(connection_->Send(protocol::kTypeInputEvents, input, true));
    // Destroy right after queueing must still let all three messages reach the Host in the order
    // they were queued.
    connection_->Destroy();
    // Once destroyed, the connection takes nothing more.
    EXPECT_FALSE(connection_->SendCommand(protocol::kTypeStopScreen));

    const struct {
        uint16_t type;
        std::vector<uint8_t> payload;
    } expected[] = {
        {protocol::kTypeStartScreen, {}},
        {protocol::kTypeSetColorDepth, depth},
        {protocol::kTypeInputEvents, input},
    };
    for (const auto& message : expected) {
        protocol::ReadEvent event = host_->Receive();
        ASSERT_EQ(event.status, ReadStatus::MessageReceived) << message.type;
        host_->reader.DecipherPayload(event.message.payload);
        EXPECT_EQ(event.message.header.type, message.type);
        EXPECT_EQ(event.message.payload, message.payload) << message.type;
    }
}

TEST_F(FakeHostTest, RefusalsGiveTheirTextsAndAreAnsweredWithACloseNotice) {
    // Reads the Hello, then refuses before any Challenge.
    ASSERT_EQ(host_->Receive().status, ReadStatus::MessageReceived);
    ASSERT_TRUE(host_->sender.SendControlFrame(ControlFrame::LimitReached).succeeded);
    const ConnectionFacts facts = EndedFacts();
    EXPECT_EQ(facts.EndReason,
              "Connection with \"lab-3\" was rejected (maximum number of the connections is "
              "exceed)");
    EXPECT_EQ(facts.EndKind, MainMessageKind::Warning);
    // A refusal from the Host is answered with a CloseNotice before the console closes.
    EXPECT_TRUE(ReceivesCloseNotice());
}

TEST_F(FakeHostTest, APingBeforeAuthenticationWithoutAKeyEndsWithoutAText) {
    ASSERT_EQ(host_->Receive().status, ReadStatus::MessageReceived);
    // Without a key to answer with, a ping that comes before the Challenge gives no text of its
    // own.
    ASSERT_TRUE(host_->sender.SendControlFrame(ControlFrame::Ping).succeeded);
    EXPECT_EQ(EndedFacts().EndReason, "");
    EXPECT_TRUE(ReceivesCloseNotice());
}

TEST_F(FakeHostTest, AWelcomeBeforeAnyChallengeIsALinkError) {
    ASSERT_EQ(host_->Receive().status, ReadStatus::MessageReceived);
    // A Welcome with no Challenge before it is out of order and gives the same synchronization
    // text as a bad band.
    ASSERT_TRUE(
        host_->SendMessage(protocol::kTypeWelcome, {'2', '.', '0', 'b', 0, 0, 2, 1, 0}, true)
            .succeeded);
    EXPECT_EQ(EndedFacts().EndReason,
              "Connection with \"lab-3\" was rejected (link's synchronization error). error:d2");
    EXPECT_EQ(world_.owner.CountNow(Event::Ready), 0);
}

TEST(ClientHandlerTest, APeerThatClosesOrResetsTheLinkIsANotice) {
    crypto_lib::testing::ScopedCryptoLibrary library(QVN_BIN_DIR "/libqvn_crypto.so");
    // Closing with the Hello read gives 0; with it unread, a reset (10054).
    for (const bool read_hello : {true, false}) {
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        platform::UniqueDescriptor host(fds[0]);
        ConsoleWorld world;
        auto connection = world.Start(platform::UniqueDescriptor(fds[1]), "lab-3");
        // Waits until the whole 32-octet Hello lies unread at the Host's end, so the close below
        // comes after it was sent.
        ASSERT_TRUE(testing::Eventually([&] {
            int waiting = 0;
            return ioctl(host.get(), FIONREAD, &waiting) == 0 && waiting == 32;
        }));
        if (read_hello) {
            uint8_t hello[32];
            ASSERT_EQ(read(host.get(), hello, sizeof hello), 32);
        }
        // Closes the Host's end, either with the Hello read or with it still waiting.
        host.Reset();
        ASSERT_TRUE(world.owner.WaitFor(Event::Ended));
        const ConnectionFacts facts = connection->Facts();
        EXPECT_EQ(facts.EndReason,
                  "\"lab-3\" has disconnected (connection was closed by the remote computer)");
        EXPECT_EQ(facts.EndKind, MainMessageKind::Notice);
    }
}

TEST(ClientHandlerTest, AHostThatStopsReadingNeverBlocksTheSendingThread) {
    crypto_lib::testing::ScopedCryptoLibrary library(QVN_BIN_DIR "/libqvn_crypto.so");
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    platform::UniqueDescriptor host(fds[0]);  // never read
    // A small send buffer fills after a few messages, so the sender has to give up instead of
    // blocking.
    const int small_buffer = 4096;
    ASSERT_EQ(setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &small_buffer, sizeof small_buffer), 0);
    ConsoleWorld world;
    world.timeouts.SetTimeouts(2);  // never time out: a blocking send would wait for ever
    auto connection = world.Start(platform::UniqueDescriptor(fds[1]), "lab-3");

    // Input of a busy minute, far more than the queue and the socket hold.
    const std::vector<uint8_t> input(64 * 1024, 0x41);
    int sent = 0;
    // Send returns false once the queue is full or the connection has ended, which stops this loop
    // well before 1000.
    while (sent < 1000 && connection->Send(protocol::kTypeInputEvents, input, true)) {
        ++sent;
    }
    EXPECT_LT(sent, 1000);
    ASSERT_TRUE(world.owner.WaitFor(Event::Ended));
    const ConnectionFacts facts = connection->Facts();
    // The silent Host is reported as not responding, an error and not a notice.
    EXPECT_EQ(facts.EndReason,
              "Unable to connect to \"lab-3\" (remote host is not responding). error:t2");
    EXPECT_EQ(facts.EndKind, MainMessageKind::Error);
    // After the connection has ended, even a command is refused.
    EXPECT_FALSE(connection->SendCommand(protocol::kTypeStopScreen));
}

TEST(ClientHandlerTest, OtherSocketErrorsAreErrorsWithTheirCode) {
    ConsoleWorld world;
    // A TCP socket that never connected: reading it fails with ENOTCONN.
    auto connection = world.Start(
        platform::UniqueDescriptor(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), "lab-4");
    ASSERT_TRUE(world.owner.WaitFor(Event::Ended));
    const ConnectionFacts facts = connection->Facts();
    EXPECT_EQ(facts.EndKind, MainMessageKind::Error);
    // rfind from position 0 checks that the text starts with the disconnect wording.
    EXPECT_EQ(facts.EndReason.rfind("\"lab-4\" has disconnected (", 0), 0u) << facts.EndReason;
    // The socket's error code follows error:s; the exact code is not checked.
    EXPECT_NE(facts.EndReason.find("). error:s"), std::string::npos) << facts.EndReason;
}

}  // namespace
}  // namespace qvn::admin
