// QVN_HostConfig as a user drives it: the real program on a private Xvfb,
// keys typed with xdotool, beside a real qvn_host that the tool tells to
// reload. The Host must then refuse a console without the typed Security
// Key and admit one that derives its private key from the same text, the
// Admin Module's own connection among them.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "admin/connection/client_handler.h"
#include "admin/connection/connection_testing.h"
#include "admin/keys/challenge_key.h"
#include "common/crypto_lib/crypto_lib.h"
#include "common/platform/ini_file.h"
#include "host/app/host_test_process.h"
#include "host/connection/test_console.h"
#include "host/screen/test_display.h"
#include "host/tray/config_tool.h"

namespace qvn::hostconfig {
namespace {

using host::testing::Eventually;
using host::testing::HostProcess;
using host::testing::HostTestWorld;
using host::testing::TestConsole;

constexpr char kSecurityKey[] = "Blue 42 harbour";

// Runs xdotool with the arguments and returns its first output line; a
// search that finds nothing within the limit gives an empty line.
std::string Xdotool(const std::string& arguments) {
    const std::string command = "timeout 15 xdotool " + arguments + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> output(popen(command.c_str(), "r"), pclose);
    if (!output) {
        return {};
    }
    char line[256] = {};
    if (fgets(line, sizeof line, output.get()) == nullptr) {
        return {};
    }
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// Waits for the window with this exact title and gives it the keyboard.
std::string FocusWindow(const std::string& title) {
    const std::string window = Xdotool("search --sync --name '^" + title + "$'");
    if (!window.empty()) {
        Xdotool("windowfocus --sync " + window);
    }
    return window;
}

void Keys(const std::string& keys) {
    Xdotool("key --delay 50 " + keys);
}

void Type(const std::string& text) {
    Xdotool("type --delay 30 '" + text + "'");
}

// How a console without the key and one with it fare against the Host.
struct Admission {
    TestConsole::Outcome without_key;
    TestConsole::Outcome with_key;
};

Admission TryConsoles(uint16_t port) {
    Admission tried{TestConsole::Outcome::Failed, TestConsole::Outcome::Failed};
    if (auto stranger = TestConsole::Connect(port)) {
        tried.without_key = stranger->Authenticate();
    }
    if (auto admin = TestConsole::Connect(port)) {
        tried.with_key = admin->Authenticate(crypto_lib::RSAKeyStringFromText(kSecurityKey, false));
    }
    return tried;
}

TEST(HostConfigUserTest, TypedKeyAndFilterReachTheRunningHost) {
    unsetenv("QT_QPA_PLATFORM");
    const auto display = screen::TestDisplay::Start(1024, 768);
    ASSERT_TRUE(display) << "Xvfb did not start";
    HostTestWorld world(QVN_BIN_DIR);
    // Both programs use the user's hive: no administrator rights needed.
    ASSERT_EQ(platform::WriteIniBool(host::HostIniPath(), host::kHostIniSection,
                                     host::kRunAsServiceKey, false),
              0);
    const host::TRegistrySettings initial = world.LoggingSettings();
    ASSERT_EQ(host::WriteRegistrySettings(platform::RegistryHive::CurrentUser, initial), 0);
    const auto port = static_cast<uint16_t>(initial.TCPPortNumber);
    const auto host = world.Spawn({}, world.Path("host.stderr"));
    ASSERT_TRUE(host::testing::WaitUntilListening());
    ASSERT_EQ(TryConsoles(port).without_key, TestConsole::Outcome::Welcomed);

    HostProcess tool(QVN_BIN_DIR "/QVN_HostConfig", world.Path("tool.stderr"), {});
    const std::string settings = FocusWindow("Quorvane Control-Host - Settings");
    ASSERT_FALSE(settings.empty());
    // From OK past Cancel and the page tabs to "Use Security Key ...".
    Keys("Tab Tab Tab space");
    ASSERT_FALSE(FocusWindow("QVN-Host - Changing of the Security Key").empty());
    Type(kSecurityKey);
    Keys("Tab");
    Type(kSecurityKey);
    Keys("Return");
    // Second page: past the limit box, the port and the time-out to the filter.
    Xdotool("windowfocus --sync " + settings);
    Keys("ctrl+Tab Tab Tab Tab space Tab space");
    const std::string filters = FocusWindow("QVN-Host - IP Filter");
    ASSERT_FALSE(filters.empty());
    Keys("Tab space");
    ASSERT_FALSE(FocusWindow("QVN-Host ").empty());
    Type("127.*.*.*");
    Keys("Return");
    Xdotool("windowfocus --sync " + filters);
    Keys("Return");
    Xdotool("windowfocus --sync " + settings);
    Keys("Return");
    ASSERT_EQ(tool.WaitForExit(std::chrono::seconds(20)), 0);

    host::TRegistrySettings stored;
    host::ReadRegistrySettings(platform::RegistryHive::CurrentUser, stored);
    EXPECT_TRUE(stored.SecurityKey_Use);
    EXPECT_EQ(stored.RSA_PublicKey, crypto_lib::RSAKeyStringFromText(kSecurityKey, true));
    EXPECT_TRUE(stored.IP_Filtering_Use);
    EXPECT_EQ(stored.IP_Filters, "127.*.*.*\r\n");
    EXPECT_EQ(stored.TCPPortNumber, initial.TCPPortNumber);

    // The Host restarts with the new settings about a second after the post.
    Admission admission{};
    EXPECT_TRUE(Eventually(
        [&] {
            admission = TryConsoles(port);
            return admission.without_key != TestConsole::Outcome::Welcomed &&
                   admission.with_key == TestConsole::Outcome::Welcomed;
        },
        std::chrono::seconds(20)));
    EXPECT_NE(admission.without_key, TestConsole::Outcome::Welcomed);
    EXPECT_EQ(admission.with_key, TestConsole::Outcome::Welcomed);

    // The Admin Module's own connection, its key prompt answered with the
    // text typed here.
    admin::testing::ConsoleWorld console;
    auto connection = console.Connect(port, "configured host");
    ASSERT_TRUE(console.owner.WaitFor(admin::testing::Event::NeedKey));
    const std::shared_ptr<admin::KeyRequest> request = console.key_wait_list.TakeNextWaiting();
    ASSERT_NE(request, nullptr);
    const OctetString private_key = crypto_lib::RSAKeyStringFromText(kSecurityKey, false);
    const std::optional<protocol::ChallengeBytes> challenge =
        admin::OpenChallenge(request->ChallengePayload(), private_key);
    ASSERT_TRUE(challenge);
    ASSERT_TRUE(request->Answer(admin::KeyAnswer(*challenge, private_key)));
    EXPECT_TRUE(console.owner.WaitFor(admin::testing::Event::Ready));
    EXPECT_EQ(connection->Facts().HostKeyUse, 1);
    connection->Destroy();
}

// The tool's dialogs as other programs see them: one settings dialog at a
// time, the About box beside it, and both closed by the Host's WM_CLOSE.
TEST(HostConfigProgramTest, OneSettingsDialogAtATimeClosedFromOutside) {
    host::TestFolders folders;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ASSERT_EQ(platform::WriteIniBool(host::HostIniPath(), host::kHostIniSection,
                                     host::kRunAsServiceKey, false),
              0);
    HostProcess settings(QVN_BIN_DIR "/QVN_HostConfig", folders.Path("settings.stderr"), {});
    ASSERT_TRUE(Eventually([] { return platform::FindWindowByClass("TPropertiesQVN_Host_Frm"); }));
    HostProcess second(QVN_BIN_DIR "/QVN_HostConfig", folders.Path("second.stderr"), {});
    EXPECT_EQ(second.WaitForExit(), 1);
    HostProcess about(QVN_BIN_DIR "/QVN_HostConfig", folders.Path("about.stderr"), {"/about"});
    ASSERT_TRUE(Eventually([] { return platform::FindWindowByClass("TAboutQVN_Host_Frm"); }));
    for (const char* dialog_class : {"TAboutQVN_Host_Frm", "TPropertiesQVN_Host_Frm"}) {
        EXPECT_EQ(platform::PostMessageToClass(dialog_class, host::kWindowMessageClose, 0, 0), 0);
    }
    EXPECT_EQ(about.WaitForExit(), 0);
    EXPECT_EQ(settings.WaitForExit(), 0);
    unsetenv("QT_QPA_PLATFORM");
}

}  // namespace
}  // namespace qvn::hostconfig
