/*
 * Runs a whole session between the two ends of a TestConnection, starting with Hello, Challenge,
 * Response and Welcome, after which both ends switch to the challenge bytes as key. The tests then
 * check that the send and receive keys stay in step across zero-size messages, clear control
 * frames, and large clear and enciphered screen updates. They also check that a payload left
 * undeciphered throws the receiver out of step, that an oversized payload is refused without using
 * the key, and that a command before authentication is rejected. ExpectMessage deciphers payloads
 * on the receiving side, and the order of its calls has to match the order of sends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <thread>

#include "common/protocol/random_octets.h"
#include "common/protocol/test_connection.h"

namespace qvn::protocol {
namespace {

// Turns a braced list into a vector, so EXPECT_EQ compares it with received payloads.
std::vector<uint8_t> Octets(std::initializer_list<uint8_t> octets) {
    return octets;
}

// Receives a framed message of the given type and returns its payload,
// deciphered when asked.
std::vector<uint8_t> ExpectMessage(TestEnd& end, uint16_t type, bool decipher) {
    // If the 10 s wait fails, Receive returns a default event, and the status check below fails.
    ReadEvent event = end.Receive();
    EXPECT_EQ(event.status, ReadStatus::MessageReceived);
    EXPECT_EQ(event.message.header.type, type);
    EXPECT_EQ(event.message.payload.size(), event.message.header.size);
    // The payload must be deciphered before the next Receive, or the receive key falls behind the
    // sender's.
    if (decipher) {
        end.reader.DecipherPayload(event.message.payload);
    }
    return std::move(event.message.payload);
}

std::vector<uint8_t> PatternPayload(size_t size) {
    std::vector<uint8_t> payload(size);
    for (size_t i = 0; i < size; ++i) {
        payload[i] = uint8_t(i * 7 + i / 251);
    }
    return payload;
}

class ProtocolSessionTest : public ::testing::Test {
  protected:
    // Runs Hello, Challenge (no Security Key), Response and Welcome, then
    // keys both ends with the challenge bytes as the two programs do.
    void Handshake() {
        // Hello goes through Send as one buffer: a 24-octet header followed by its 8 payload
        // octets.
        const std::vector<uint8_t> hello = Octets({'2', '.', '0', 'b', 0, 0, 2, 0});
        std::vector<uint8_t> hello_message(kMessageHeaderSize);
        BuildMessageHeader(kTypeHello, 8, std::span(hello_message).first<kMessageHeaderSize>());
        hello_message.insert(hello_message.end(), hello.begin(), hello.end());
        ASSERT_TRUE(link.console.sender.Send(hello_message, true, true).succeeded);
        EXPECT_EQ(ExpectMessage(link.host, kTypeHello, true), hello);

        challenge = DrawChallengeBytes();
        // The sum wraps modulo 65536 and is stored low octet first after a leading zero, making an
        // 11-octet payload. For eight octets of 254, the sum 2032 gives 0xF0 and then 0x07.
        const uint16_t sum = std::accumulate(challenge.begin(), challenge.end(), uint16_t(0));
        std::vector<uint8_t> challenge_payload(3 + challenge.size());
        challenge_payload[0] = 0;
        challenge_payload[1] = uint8_t(sum);
        challenge_payload[2] = uint8_t(sum >> 8);
        std::copy(challenge.begin(), challenge.end(), challenge_payload.begin() + 3);
        ASSERT_TRUE(link.host.SendMessage(kTypeChallenge, challenge_payload, true).succeeded);
        const std::vector<uint8_t> received_challenge =
            ExpectMessage(link.console, kTypeChallenge, true);
        ASSERT_EQ(received_challenge, challenge_payload);

        const std::vector<uint8_t> digest(16, 0xA5);
        ASSERT_TRUE(link.console.SendMessage(kTypeResponse, digest, true).succeeded);
        EXPECT_EQ(ExpectMessage(link.host, kTypeResponse, true), digest);

        const std::vector<uint8_t> welcome = Octets({'2', '.', '0', 'b', 0, 0, 2, 1, 0});
        ASSERT_TRUE(link.host.SendMessage(kTypeWelcome, welcome, true).succeeded);
        // The host keys after sending Welcome and the console after receiving it, so both switch
        // at the same point in the stream.
        link.host.Authenticate(challenge);
        EXPECT_EQ(ExpectMessage(link.console, kTypeWelcome, true), welcome);
        // The console takes its key from the received payload, from octet 3 on, not from
        // `challenge`.
        crypto_lib::LinkCipherState console_challenge;
        std::copy(received_challenge.begin() + 3, received_challenge.end(),
                  console_challenge.begin());
        link.console.Authenticate(console_challenge);
    }

    TestConnection link;
    ChallengeBytes challenge{};
};

TEST_F(ProtocolSessionTest, WholeExchangeKeepsBothCipherStatesInStep) {
    Handshake();

    // A zero-size StartScreen between two enciphered messages.
    HeaderBytes start_screen = BuildMessageHeader(kTypeStartScreen, 0);
    // The payload is empty, so enciphering it takes nothing from the key, and the host receives it
    // without deciphering.
    ASSERT_TRUE(link.console.sender.Send(start_screen, true, true).succeeded);
    const std::vector<uint8_t> input = Octets({1, 0, 0, 2, 0, 1, 128, 0, 65, 0, 0, 0});
    ASSERT_TRUE(link.console.SendMessage(kTypeInputEvents, input, true).succeeded);
    EXPECT_TRUE(ExpectMessage(link.host, kTypeStartScreen, false).empty());
    EXPECT_EQ(ExpectMessage(link.host, kTypeInputEvents, true), input);

    // Keep-alive frames travel in clear between enciphered messages.
    ASSERT_TRUE(link.host.sender.SendControlFrame(ControlFrame::Ping).succeeded);
    ReadEvent ping = link.console.Receive();
    EXPECT_EQ(ping.status, ReadStatus::ControlFrameReceived);
    EXPECT_EQ(ping.frame, ControlFrame::Ping);
    ASSERT_TRUE(link.console.sender.SendControlFrame(ControlFrame::Pong).succeeded);
    EXPECT_EQ(link.host.Receive().frame, ControlFrame::Pong);

    // A large clear screen update (many partial writes and reads), then an
    // enciphered one, as the two security levels send them.
    const ScreenUpdateGeometry geometry = {480, 270, 480, 270, 1920, 1080, 3};
    std::vector<uint8_t> band = PatternPayload(3 * 1024 * 1024 + 5);
    const std::vector<uint8_t> band_copy = band;
    // 3 MiB exceeds the socket buffer and the default sender has no stall limit, so the send runs
    // on its own thread while the console reads.
    std::thread scanner([&] {
        HeaderBytes header{};
        BuildScreenUpdateHeader(geometry, uint32_t(band.size()), header);
        EXPECT_TRUE(link.host.sender.SendParts(header, band, true, false).succeeded);
        std::vector<uint8_t> secret = PatternPayload(1000);
        BuildScreenUpdateHeader(geometry, uint32_t(secret.size()), header);
        EXPECT_TRUE(link.host.sender.SendParts(header, secret, true, true).succeeded);
    });
    ReadEvent update = link.console.Receive();
    ASSERT_EQ(update.status, ReadStatus::MessageReceived);
    const ScreenUpdateGeometry parsed = ParseScreenUpdateGeometry(update.message.header_octets);
    EXPECT_EQ(parsed.y, 270);
    EXPECT_EQ(parsed.screen_height, 1080);
    EXPECT_EQ(parsed.depth_code, 3);
    // The band was sent clear, so it must equal the copy taken before the thread started.
    EXPECT_TRUE(update.message.payload == band_copy);
    EXPECT_EQ(ExpectMessage(link.console, kTypeScreenUpdate, true), PatternPayload(1000));
    scanner.join();
}

// The host never deciphers the SetColorDepth payload, so its key lags the console's by one octet,
// and the next header deciphers wrong and is rejected.
TEST_F(ProtocolSessionTest, PayloadLeftUndecipheredMakesTheNextHeaderFail) {
    Handshake();
    ASSERT_TRUE(link.console.SendMessage(kTypeSetColorDepth, {3}, true).succeeded);
    ASSERT_TRUE(link.console.SendMessage(kTypeStopScreen, {}, false).succeeded);

    ExpectMessage(link.host, kTypeSetColorDepth, false);  // received but never deciphered
    EXPECT_EQ(link.host.Receive().status, ReadStatus::HeaderRejected);
}

TEST_F(ProtocolSessionTest, OversizedPayloadIsRefusedWithoutDisturbingTheLink) {
    Handshake();
    // SendParts refuses this with EMSGSIZE before it takes the lock or enciphers the header. The
    // next message then deciphers correctly, which shows the key was not advanced.
    std::vector<uint8_t> too_big(kMaxPayloadSize + 1);
    const SendResult refused = link.console.SendMessage(kTypeInputEvents, too_big, true);
    EXPECT_FALSE(refused.succeeded);
    EXPECT_EQ(refused.errno_value, EMSGSIZE);

    ASSERT_TRUE(link.console.SendMessage(kTypeSetColorDepth, {1}, true).succeeded);
    EXPECT_EQ(ExpectMessage(link.host, kTypeSetColorDepth, true), Octets({1}));
}

// Without a handshake the host is not authenticated, so a StartScreen command is rejected by the
// CommandsOnlyAfterAuth rule.
TEST_F(ProtocolSessionTest, CommandBeforeAuthenticationIsRejected) {
    ASSERT_TRUE(link.console.SendMessage(kTypeStartScreen, {}, false).succeeded);
    const ReadEvent event = link.host.Receive();
    EXPECT_EQ(event.status, ReadStatus::HeaderRejected);
    EXPECT_EQ(event.rejected_rule, HeaderRule::CommandsOnlyAfterAuth);
}

}  // namespace
}  // namespace qvn::protocol
