/*
 * Sets up what the Admin end-to-end tests share. A gtest global environment, registered at static
 * initialisation, starts a 1024×768 test display and one QApplication on it before the first test,
 * and drops both after the last. HostUnderTest writes settings for a real qvn_host, starts it and
 * waits until it listens. TestDisplayName reads the display's name through that environment.
 */
#include "admin/app/testing/admin_test_world.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>

#include "common/crypto_lib/crypto_lib.h"
#include "host/screen/test_display.h"

namespace qvn::admin::testing {
namespace {

// One Xvfb and one QApplication on it for every test of the executable.
class AdminTestEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        display_ = screen::TestDisplay::Start(1024, 768);
        ASSERT_NE(display_, nullptr) << "Xvfb did not start";
        setenv("QVN_CRYPTO_LIBRARY", QVN_BIN_DIR "/libqvn_crypto.so", 1);
        // QApplication keeps references to argc and argv, so both are static and outlive it.
        static int argc = 1;
        static char name[] = "admin_end_to_end_test";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override {
        // The application is destroyed before the display it runs on.
        application_.reset();
        display_.reset();
    }
    const std::string& Name() const { return display_->Name(); }

  private:
    std::unique_ptr<screen::TestDisplay> display_;
    std::unique_ptr<QApplication> application_;
};

AdminTestEnvironment* const kEnvironment = static_cast<AdminTestEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new AdminTestEnvironment));

}  // namespace

const std::string& TestDisplayName() {
    return kEnvironment->Name();
}

HostUnderTest::HostUnderTest(const std::string& security_key) : world_(QVN_BIN_DIR) {
    host::TRegistrySettings settings = world_.LoggingSettings();
    if (!security_key.empty()) {
        // A non-empty key turns on Security Key use for the Host. Its key string is made from the
        // same text that the Admin side types at its prompt.
        settings.SecurityKey_Use = true;
        settings.RSA_PublicKey = crypto_lib::RSAKeyStringFromText(security_key, true);
    }
    // The port is read from the logging settings before they are written, so Port matches what the
    // Host listens on.
    port_ = static_cast<uint16_t>(settings.TCPPortNumber);
    world_.WriteSettings(settings);
    process_ = world_.Spawn({}, world_.Path("host-stderr"));
    EXPECT_TRUE(host::testing::WaitUntilListening()) << "qvn_host did not start";
    // The crypto library stays in reach of the Admin in this process.
    setenv("QVN_CRYPTO_LIBRARY", QVN_BIN_DIR "/libqvn_crypto.so", 1);
}

std::string HostUnderTest::PowerCalls() const {
    return host::testing::ReadFile(world_.Path("power.calls"));
}

}  // namespace qvn::admin::testing
