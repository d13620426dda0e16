// The console connection against the real qvn_host, in every key situation.
#include <gtest/gtest.h>

#include <functional>

#include "admin/connection/client_handler.h"
#include "admin/connection/connection_testing.h"
#include "admin/keys/challenge_key.h"
#include "common/crypto_lib/crypto_lib.h"
#include "common/crypto_lib/crypto_test_vectors.h"
#include "host/app/host_test_process.h"

namespace qvn::admin {
namespace {

using protocol::MainMessageKind;
using testing::ConsoleWorld;
using testing::Event;

// Both halves of the Host's key pair are made from this text: the public string goes into the
// Host's settings, and the private one is what the console must present.
constexpr char kHostKey[] = "room 12 security key";

class ConsoleHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        unsetenv("DISPLAY");
        // Each test starts from the world's logging settings; UseHostKey and the refusal cases
        // change this copy before StartHost writes it.
        settings_ = world_.LoggingSettings();
    }

    void StartHost() {
        ASSERT_EQ(world_.WriteSettings(settings_), 0);
        host_ = world_.Spawn({}, world_.Path("stderr"));
        ASSERT_TRUE(host::testing::WaitUntilListening());
    }

    void UseHostKey() {
        settings_.SecurityKey_Use = true;
        // True gives the public key string; SealedUnder makes the private one from the same text,
        // so a key sealed there answers this Host's Challenge.
        settings_.RSA_PublicKey = crypto_lib::RSAKeyStringFromText(kHostKey, true);
    }

    std::unique_ptr<TClientHandler_RX_Thrd> Connect(const OctetString& stored_key = {}) {
        // Every connection goes to the port in settings_ under the display name lab-3, which the
        // expected texts quote.
        return console_.Connect(uint16_t(settings_.TCPPortNumber), "lab-3", stored_key);
    }

    // The Host's private key string sealed under the working key of a Master Key.
    static OctetString SealedUnder(const std::string& master_key) {
        const OctetString private_key = crypto_lib::RSAKeyStringFromText(kHostKey, false);
        // Seals with the working key derived from master_key; if sealing fails, the result is
        // empty, which the connection takes as no stored key.
        return SealKey(private_key, DeriveWorkingKey(master_key)).value_or("");
    }

    host::testing::HostTestWorld world_{QVN_BIN_DIR};
    host::TRegistrySettings settings_;
    std::unique_ptr<host::testing::HostProcess> host_;
    ConsoleWorld console_;
};

TEST_F(ConsoleHostTest, WithoutAKeyTheHostWelcomesAndADisconnectEndsQuietly) {
    StartHost();
    auto connection = Connect();
    ASSERT_TRUE(console_.owner.WaitFor(Event::Ready));
    const ConnectionFacts facts = connection->Facts();
    // The Host runs with no key in use, so its Welcome reports key use and security level as zero.
    EXPECT_EQ(facts.HostVersion, "2.0b");
    EXPECT_EQ(facts.HostPlatform, 2);
    EXPECT_EQ(facts.HostIsService, 0);
    EXPECT_EQ(facts.HostSecurityLevel, 0);
    EXPECT_EQ(facts.HostKeyUse, 0);
    connection->RequestStop();
    ASSERT_TRUE(console_.owner.WaitFor(Event::Ended));
    // A stop asked for by the console ends without a text of its own.
    EXPECT_EQ(connection->Facts().EndReason, "");
    connection->Destroy();
}

TEST_F(ConsoleHostTest, AStoredSealedKeyAnswersWithoutAsking) {
    UseHostKey();
    StartHost();
    console_.working_key.SetFromMasterKey("Master-8");
    // Sealed under the same Master Key that set the working key, so the connection opens it and
    // answers by itself.
    auto connection = Connect(SealedUnder("Master-8"));
    ASSERT_TRUE(console_.owner.WaitFor(Event::Ready));
    EXPECT_EQ(console_.owner.CountNow(Event::NeedKey), 0);
    EXPECT_EQ(connection->Facts().HostKeyUse, 1);
}

TEST_F(ConsoleHostTest, AKeyStoredUnderAnEarlierMasterKeyIsAskedForWhileTheLinkLives) {
    UseHostKey();
    StartHost();
    console_.working_key.SetFromMasterKey("Master-8");
    // The working key comes from Master-8, so this sealed key does not open and the connection has
    // to ask through the KeyWaitList.
    auto connection = Connect(SealedUnder("An earlier master key"));
    ASSERT_TRUE(console_.owner.WaitFor(Event::NeedKey));
    // The request the connection placed carries its display name and the Challenge payload that
    // the prompt opens.
    std::shared_ptr<KeyRequest> request = console_.key_wait_list.TakeNextWaiting();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->DisplayName(), "lab-3");

    // A wrong key does not answer the challenge: the prompt keeps asking and
    // the connection keeps waiting.
    const OctetString wrong = crypto_lib::RSAKeyStringFromText("wrong key", false);
    EXPECT_EQ(OpenChallenge(request->ChallengePayload(), wrong), std::nullopt);
    // Gives the connection time to end if it were going to; it must still be waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(request->Waiting());
    EXPECT_EQ(console_.owner.CountNow(Event::Ended), 0);

    const OctetString right = crypto_lib::RSAKeyStringFromText(kHostKey, false);
    const std::optional<protocol::ChallengeBytes> bytes =
        OpenChallenge(request->ChallengePayload(), right);
    ASSERT_TRUE(bytes);
    // The answer holds the opened challenge bytes together with the right private key; it is
    // accepted, and the connection goes on to Ready.
    ASSERT_TRUE(request->Answer(KeyAnswer(*bytes, right)));
    ASSERT_TRUE(console_.owner.WaitFor(Event::Ready));
}

TEST_F(ConsoleHostTest, CancellingThePromptEndsTheConnectionWithoutAText) {
    UseHostKey();
    StartHost();
    auto connection = Connect();  // no Master Key, no stored key
    ASSERT_TRUE(console_.owner.WaitFor(Event::NeedKey));
    // Refusing the only waiting request ends the connection.
    console_.key_wait_list.TakeNextWaiting()->Refuse();
    ASSERT_TRUE(console_.owner.WaitFor(Event::Ended));
    EXPECT_EQ(connection->Facts().EndReason, "");
    EXPECT_EQ(console_.owner.CountNow(Event::Ready), 0);
}

TEST_F(ConsoleHostTest, TheHostsRefusalsGiveTheConsoleTexts) {
    const struct {
        const char* name;
        std::function<void(host::TRegistrySettings&)> configure;
        const char* text;
    } cases[] = {
        {"limit",
         [](host::TRegistrySettings& s) {
             s.LimitConnections_Use = true;
             // A maximum of zero refuses even the first connection.
             s.LimitConnections_MaxCount = 0;
         },
         "Connection with \"lab-3\" was rejected (maximum number of the connections is exceed)"},
        {"filter",
         [](host::TRegistrySettings& s) {
             s.IP_Filtering_Use = true;
             s.IP_Filters = "10.0.0.1\r\n";
         },
         "Connection with \"lab-3\" was rejected (your IP address is denied by the IP Filter)"},
        {"host authentication failure",
         [](host::TRegistrySettings& s) {
             s.SecurityKey_Use = true;
             // Key use is on, but the Host is started with a crypto library that does not exist.
             s.RSA_PublicKey = crypto_lib::RSAKeyStringFromText(kHostKey, true);
         },
         "Connection with \"lab-3\" was rejected (reason see in logfile on the remote computer)"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Fresh settings for each case, so one case's changes do not carry into the next.
        settings_ = world_.LoggingSettings();
        test.configure(settings_);
        {
            // A Host without its crypto library cannot build the Challenge.
            std::optional<crypto_lib::testing::ScopedCryptoLibrary> missing;
            if (settings_.SecurityKey_Use) {
                missing.emplace(world_.Path("missing.so"));
            }
            StartHost();
        }
        // A new console world for each case keeps the owner's event counts to this case alone.
        ConsoleWorld console;
        auto connection = console.Connect(uint16_t(settings_.TCPPortNumber), "lab-3");
        ASSERT_TRUE(console.owner.WaitFor(Event::Ended));
        EXPECT_EQ(connection->Facts().EndReason, test.text);
        EXPECT_EQ(connection->Facts().EndKind, MainMessageKind::Warning);
        // The connection goes first and then the Host, so the next case starts its own Host with
        // its own settings.
        connection.reset();
        host_.reset();
    }
}

TEST_F(ConsoleHostTest, AHostThatGoesAwayIsANotice) {
    StartHost();
    auto connection = Connect();
    ASSERT_TRUE(console_.owner.WaitFor(Event::Ready));
    // The killed Host ends the link from its side, which is reported as a notice rather than a
    // warning or an error.
    host_.reset();  // killed
    ASSERT_TRUE(console_.owner.WaitFor(Event::Ended));
    const ConnectionFacts facts = connection->Facts();
    EXPECT_EQ(facts.EndReason,
              "\"lab-3\" has disconnected (connection was closed by the remote computer)");
    EXPECT_EQ(facts.EndKind, MainMessageKind::Notice);
}

}  // namespace
}  // namespace qvn::admin
