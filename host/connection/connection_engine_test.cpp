/*
 * Runs the connection engine end to end over socket pairs, with RecordingDevices as the screen
 * devices so that a test can read back what each connection asked of them. Each test drives a
 * TestConsole through the fixture, waits on the list's disconnect signal until the host side has
 * ended, and checks what came back on the wire, the end reason and the Record. The devices' Record
 * is shared between the connection threads, which change it, and the test thread, which copies it
 * out.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "common/crypto_lib/crypto_lib.h"
#include "host/connection/engine_fixture.h"

namespace qvn::host {
namespace {

using protocol::ControlFrame;
using testing::TestConsole;

// Screen devices that record what the connection asks of them; the scanner
// sends one band as soon as it starts.
class RecordingDevices final : public ScreenDevices {
  public:
    // Copied out whole by Recorded; scanners_running goes up on each start and down when a Scanner
    // is destroyed, so zero means every scanner the connections made is gone.
    struct Record {
        int scanners_started = 0;
        int scanners_running = 0;
        std::vector<uint8_t> depth_codes;
        std::vector<std::vector<uint8_t>> injected;
        int releases = 0;
    };
    // The connection builds its screen-update header from this geometry; the tests read back only
    // its y, 8.
    static constexpr protocol::ScreenUpdateGeometry kBand = {0, 8, 256, 2, 1024, 768, 3};
    static inline const std::vector<uint8_t> kBandPayload = {7, 6, 5, 4, 3, 2, 1};

    std::unique_ptr<ConnectionScanner> StartScanner(uint16_t, ScreenUpdateSender send) override {
        {
            const std::lock_guard<std::mutex> guard(lock_);
            ++record_.scanners_started;
            ++record_.scanners_running;
        }
        // The band is sent from inside StartScreen, after the lock is released so Recorded is not
        // held up by the send, which is why the console's first reply to StartScreen is a screen
        // update.
        send(kBand, kBandPayload);
        return std::make_unique<Scanner>(*this);
    }
    std::unique_ptr<ConnectionInput> OpenInput() override { return std::make_unique<Input>(*this); }

    Record Recorded() {
        const std::lock_guard<std::mutex> guard(lock_);
        return record_;
    }

  private:
    class Scanner final : public ConnectionScanner {
      public:
        explicit Scanner(RecordingDevices& owner) : owner_(owner) {}
        ~Scanner() override {
            // Counts the scanner down when the connection resets it, on StopScreen or when the
            // connection itself is destroyed.
            owner_.Change([](Record& r) { --r.scanners_running; });
        }
        void SetColorDepth(uint8_t code) override {
            owner_.Change([code](Record& r) { r.depth_codes.push_back(code); });
        }

      private:
        RecordingDevices& owner_;
    };
    class Input final : public ConnectionInput {
      public:
        explicit Input(RecordingDevices& owner) : owner_(owner) {}
        void InjectRecords(std::span<const uint8_t> payload) override {
            owner_.Change(
                [&](Record& r) { r.injected.emplace_back(payload.begin(), payload.end()); });
        }
        void ReleaseHeldInput() override {
            owner_.Change([](Record& r) { ++r.releases; });
        }

      private:
        RecordingDevices& owner_;
    };
    template <typename Edit>
    void Change(Edit change) {
        const std::lock_guard<std::mutex> guard(lock_);
        change(record_);
    }

    std::mutex lock_;
    Record record_;
};

using ConnectionEngineTest = EngineFixture<RecordingDevices>;

// With a limit of one, the ended first connection still counts because Count includes ended
// entries until ReapEnded removes them; the second is refused with LimitReached, and only after
// both are reaped does a third get welcomed.
TEST_F(ConnectionEngineTest, LimitCountsAnEndedConnectionUntilItIsReaped) {
    HostSettings().LimitConnections_Use = true;
    HostSettings().LimitConnections_MaxCount = 1;
    Pair first = ConnectAuthenticated();
    first.console.reset();
    ASSERT_TRUE(WaitUntilEnded(*first.host));
    EXPECT_EQ(first.host->EndReason(),
              "Host 127.0.0.1 has disconnected (connection was closed by the remote computer)");

    // Ended but not reaped: it still counts.
    Pair second = Connect();
    EXPECT_EQ(second.console->Authenticate(), TestConsole::Outcome::Refused);
    EXPECT_EQ(second.console->refusal, ControlFrame::LimitReached);
    ASSERT_TRUE(WaitUntilEnded(*second.host));
    EXPECT_EQ(second.host->EndReason(),
              "Connection with 127.0.0.1 was rejected by localhost (maximum number of "
              "connections was exceeded)");

    std::vector<std::string> reaped;
    list_.ReapEnded([&](const TClientHandler_RX_Thrd& c) { reaped.push_back(c.EndReason()); });
    EXPECT_EQ(reaped.size(), 2u);
    EXPECT_EQ(ConnectAuthenticated().console->RoundTrip(), true);
}

// HandleMessage deciphers the InputEvents and SetColorDepth payloads before InjectInput and
// SetColorDepth drop them for want of a scanner, so the receive key moves on as the console's send
// key does.
TEST_F(ConnectionEngineTest, InputWithoutScannerIsDecipheredAndDiscarded) {
    Pair pair = ConnectAuthenticated();
    ASSERT_TRUE(pair.console->Send(protocol::kTypeInputEvents, {1, 0, 10, 0, 20, 0}));
    ASSERT_TRUE(pair.console->Send(protocol::kTypeSetColorDepth, {1}));
    // A receive key left behind would reject this header with a CloseNotice.
    ASSERT_TRUE(pair.console->SendCommand(protocol::kTypeStartScreen));
    EXPECT_EQ(pair.console->Receive().message.header.type, protocol::kTypeScreenUpdate);
    EXPECT_TRUE(pair.console->RoundTrip());
    const RecordingDevices::Record record = devices_.Recorded();
    // Without a scanner neither the injector nor the scanner's depth call is reached.
    EXPECT_TRUE(record.injected.empty());
    EXPECT_TRUE(record.depth_codes.empty());
}

TEST_F(ConnectionEngineTest, ScreenCommandsDriveOneScannerAndTheInput) {
    // Security_Level 1 enciphers screen bands and level 0 sends them as they are, so the received
    // payload equals kBandPayload only at level 0.
    for (const uint32_t level : {0u, 1u}) {
        SCOPED_TRACE(level);
        HostSettings().Security_Level = level;
        Pair pair = ConnectAuthenticated();
        ASSERT_TRUE(pair.console->SendCommand(protocol::kTypeStartScreen));
        protocol::ReadEvent update = pair.console->Receive();
        ASSERT_EQ(update.message.header.type, protocol::kTypeScreenUpdate);
        EXPECT_EQ(protocol::ParseScreenUpdateGeometry(update.message.header_octets).y, 8);
        EXPECT_EQ(update.message.payload == RecordingDevices::kBandPayload, level == 0);

        // A second StartScreen on the same connection only logs again; the input and depth
        // commands after it reach the scanner started first.
        ASSERT_TRUE(pair.console->SendCommand(protocol::kTypeStartScreen));
        const std::vector<uint8_t> batch = {1, 0, 10, 0, 20, 0, 128, 0, 17, 0, 0, 0, 9, 9};
        ASSERT_TRUE(pair.console->Send(protocol::kTypeInputEvents, batch));
        ASSERT_TRUE(pair.console->Send(protocol::kTypeSetColorDepth, {2}));
        ASSERT_TRUE(pair.console->RoundTrip());
        EXPECT_TRUE(pair.host->ScreenActive());
        // StopScreen destroys the scanner and, since InjectInput opened the injector, releases
        // held input: one release per connection.
        ASSERT_TRUE(pair.console->SendCommand(protocol::kTypeStopScreen));
        ASSERT_TRUE(pair.console->RoundTrip());
        EXPECT_FALSE(pair.host->ScreenActive());
    }
    const RecordingDevices::Record record = devices_.Recorded();
    EXPECT_EQ(record.scanners_started, 2);  // once per connection, not per StartScreen
    EXPECT_EQ(record.scanners_running, 0);
    // Each connection sends depth code 2 once, so two codes in all; each input batch reaches the
    // injector whole, 14 octets.
    EXPECT_EQ(record.depth_codes, (std::vector<uint8_t>{2, 2}));
    ASSERT_EQ(record.injected.size(), 2u);
    EXPECT_EQ(record.injected[0].size(), 14u);
    EXPECT_EQ(record.releases, 2);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("The remote host 127.0.0.1 has started the viewing/control of this screen"),
              std::string::npos);
    EXPECT_NE(log.find("The remote host 127.0.0.1 has terminated the viewing/control of this "
                       "screen"),
              std::string::npos);
}

// No StopScreen here: the test expects destroying the listed connection through DestroyAll alone
// to release held input and to destroy its scanner.
TEST_F(ConnectionEngineTest, DestroyingAConnectionReleasesHeldInput) {
    Pair pair = ConnectAuthenticated();
    ASSERT_TRUE(pair.console->SendCommand(protocol::kTypeStartScreen));
    ASSERT_EQ(pair.console->Receive().message.header.type, protocol::kTypeScreenUpdate);
    ASSERT_TRUE(pair.console->Send(protocol::kTypeInputEvents, {128, 0, 17, 0, 0, 0}));
    ASSERT_TRUE(pair.console->RoundTrip());
    list_.DestroyAll();
    EXPECT_EQ(devices_.Recorded().releases, 1);
    EXPECT_EQ(devices_.Recorded().scanners_running, 0);
}

// A Ping before any Hello gets a Pong only when a security key is in use; without one the host
// answers with CloseNotice and ends with an empty end reason.
TEST_F(ConnectionEngineTest, ProbesBeforeAuthenticationNeedASecurityKey) {
    const OctetString public_key = crypto_lib::RSAKeyStringFromText("engine key", true);
    ASSERT_GT(public_key.size(), 2u);
    for (const bool key_use : {false, true}) {
        SCOPED_TRACE(key_use);
        HostSettings().SecurityKey_Use = key_use;
        HostSettings().RSA_PublicKey = key_use ? public_key : OctetString();
        Pair pair = Connect();
        ASSERT_TRUE(pair.console->SendControlFrame(ControlFrame::Ping));
        if (key_use) {
            EXPECT_EQ(pair.console->ReceiveControlFrame(), ControlFrame::Pong);
            // The keyed connection is left running; TearDown's DestroyAll stops it.
            continue;
        }
        EXPECT_EQ(pair.console->ReceiveControlFrame(), ControlFrame::CloseNotice);
        ASSERT_TRUE(WaitUntilEnded(*pair.host));
        EXPECT_EQ(pair.host->EndReason(), "");
    }
}

// All three sizes end the same way: a CloseNotice on the wire and the d2 text that RefuseResponse
// gives as the end reason.
TEST_F(ConnectionEngineTest, ResponsesOfTheWrongSizeAreRefusedAsD2) {
    const OctetString public_key = crypto_lib::RSAKeyStringFromText("engine key", true);
    HostSettings().SecurityKey_Use = true;
    HostSettings().RSA_PublicKey = public_key;
    // 37 octets is too short for an RSA block; 150 could decipher to more
    // than the 200 octets the Response is deciphered into.
    for (const size_t size : {size_t(37), size_t(150), size_t(5000)}) {
        SCOPED_TRACE(size);
        Pair pair = Connect();
        // The Hello draws the Challenge, which is read but not checked, so that the Response
        // arrives where the host expects one.
        ASSERT_TRUE(pair.console->SendHello());
        ASSERT_EQ(pair.console->Receive().status, protocol::ReadStatus::MessageReceived);
        ASSERT_TRUE(pair.console->Send(protocol::kTypeResponse, std::vector<uint8_t>(size, 0xC3)));
        EXPECT_EQ(pair.console->ReceiveControlFrame(), ControlFrame::CloseNotice);
        ASSERT_TRUE(WaitUntilEnded(*pair.host));
        EXPECT_EQ(pair.host->EndReason(),
                  "Connection of 127.0.0.1 was rejected (link's synchronization error). error:d2");
    }
}

TEST_F(ConnectionEngineTest, RefusalComesAtTheFirstHeaderWhateverItAnnounces) {
    HostSettings().IP_Filtering_Use = true;
    HostSettings().IP_Filters = "10.0.0.1\r\n";
    // environment_ holds filters_ by reference, so rebuilding it here after the settings change is
    // seen by the next connection.
    filters_ = BuildIPFilterList(HostSettings());
    Pair pair = Connect();
    ASSERT_TRUE(pair.console->SendPartOfMessage(protocol::kTypeResponse, 90, 0));
    EXPECT_EQ(pair.console->ReceiveControlFrame(), ControlFrame::FilterDenied);
    ASSERT_TRUE(WaitUntilEnded(*pair.host));
    EXPECT_EQ(pair.host->EndReason(),
              "Connection with 127.0.0.1 was rejected by localhost (this IP Address is denied by "
              "IP filter)");
}

TEST_F(ConnectionEngineTest, AConsoleMustAuthenticateInTimeWhateverTheTimeOutSetting) {
    environment_.timeouts = protocol::HostTimeouts(2);  // never
    // A silent console ends with t2 and one that trickles header octets ends with t1, both from
    // this 300 ms authentication limit, since the time-out setting never fires.
    environment_.authentication_limit_ms = 300;
    const struct {
        bool trickle;
        const char* reason;
    } cases[] = {
        {false,
         "Connection with 127.0.0.1 was closed by localhost (remote host is not responding). "
         "error:t2"},
        {true,
         "Connection with 127.0.0.1 was closed by localhost (data receiving timed out). "
         "error:t1"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.trickle);
        Pair pair = Connect();
        // One octet of a header every 20 ms keeps the link busy, never done.
        const uint8_t octet = 0;
        // 23 sends 20 ms apart take about 460 ms, past the 300 ms limit; the loop stops early once
        // the host has ended.
        for (int sent = 0; test.trickle && sent < 23 && pair.host->Running(); ++sent) {
            pair.console->SendRaw({&octet, 1});
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(WaitUntilEnded(*pair.host, 5000));
        EXPECT_EQ(pair.host->EndReason(), test.reason);
    }
}

// An empty stored key fails in SendChallenge before any enciphering, with the settings-corrupted
// reason; a one-octet key makes RSAEncryptBuffer return less than 1, which gives the
// crypto-library reason.
TEST_F(ConnectionEngineTest, UnusableStoredKeyFailsAuthenticationWithItsReason) {
    HostSettings().SecurityKey_Use = true;
    const struct {
        OctetString key;
        const char* reason;
    } cases[] = {
        {"",
         "Authentification of the 127.0.0.1 has failed (Settings are corrupted. You must set "
         "new security key)"},
        {"\x05",
         "Authentification of the 127.0.0.1 has failed (qvn_crypto.dll is not found or "
         "it is incorrect)"},
    };
    for (const auto& test : cases) {
        HostSettings().RSA_PublicKey = test.key;
        Pair pair = Connect();
        EXPECT_EQ(pair.console->Authenticate(), TestConsole::Outcome::Refused);
        EXPECT_EQ(pair.console->refusal, ControlFrame::HostAuthFailed);
        // After HostAuthFailed the console also receives a CloseNotice before the host side ends.
        EXPECT_EQ(pair.console->ReceiveControlFrame(), ControlFrame::CloseNotice);
        ASSERT_TRUE(WaitUntilEnded(*pair.host));
        EXPECT_EQ(pair.host->EndReason(), test.reason);
    }
}

}  // namespace
}  // namespace qvn::host
