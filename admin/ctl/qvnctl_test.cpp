// qvnctl end to end: the program against real qvn_host processes (and, for
// screenshots, a private Xvfb), with its address book in a temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "admin/addressbook/address_book.h"
#include "admin/keys/master_key.h"
#include "admin/settings/admin_settings.h"
#include "common/crypto_lib/crypto_lib.h"
#include "common/crypto_lib/crypto_test_vectors.h"
#include "host/app/host_test_process.h"
#include "host/screen/band_recorder.h"
#include "host/screen/test_display.h"

namespace qvn::admin {
namespace {

using host::testing::HostProcess;
using host::testing::HostTestWorld;
using host::testing::ReadFile;

// Both the Host's public key (through UseKey) and the admin-side key come from this text, and
// WriteBook writes it as the only line of the "key" file.
constexpr char kHostKey[] = "lab key of room 3";

// exit_code stays -1 when the spawn fails or the child does not exit normally. output and errors
// hold the child's standard output and error.
struct CtlRun {
    int exit_code = -1;
    std::string output;
    std::string errors;

    // Splits output at newlines. A final newline gives no empty last entry, so three printed lines
    // give size 3.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream text(output);
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
        }
        return lines;
    }
};

// Runs qvnctl with standard input from /dev/null (not a terminal).
CtlRun RunCtl(std::vector<std::string> arguments, const std::string& scratch) {
    // The built binary is argv[0]. The argv pointers point into arguments, which lives until the
    // function returns. Standard output and error go to files in scratch, truncated on each run
    // and read back after waitpid. Input from /dev/null makes qvnctl see no terminal: it never
    // prompts, and power needs --yes.
    arguments.insert(arguments.begin(), QVN_BIN_DIR "/qvnctl");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const std::string out = scratch + "/ctl.out";
    const std::string err = scratch + "/ctl.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    CtlRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.output = ReadFile(out);
    run.errors = ReadFile(err);
    return run;
}

// One real Host in a world of its own.
struct RunningHost {
    // Each Host gets a HostTestWorld of its own. configure may change the settings before they are
    // written, and port is read after it, so a changed TCPPortNumber is the one used. The
    // constructor returns once the Host is listening.
    explicit RunningHost(const std::function<void(host::TRegistrySettings&)>& configure = {})
        : world(std::make_unique<HostTestWorld>(QVN_BIN_DIR)) {
        host::TRegistrySettings settings = world->LoggingSettings();
        if (configure) {
            configure(settings);
        }
        port = uint16_t(settings.TCPPortNumber);
        EXPECT_EQ(world->WriteSettings(settings), 0);
        process = world->Spawn({}, world->Path("stderr"));
        EXPECT_TRUE(host::testing::WaitUntilListening());
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port); }
    // Holds the power actions the test Host records: empty when none, "reboot\n" after a restart.
    std::string PowerCalls() const { return ReadFile(world->Path("power.calls")); }

    std::unique_ptr<HostTestWorld> world;
    std::unique_ptr<HostProcess> process;
    uint16_t port = 0;
};

// Makes the Host demand a Security Key, with the public key derived from kHostKey.
void UseKey(host::TRegistrySettings& settings) {
    settings.SecurityKey_Use = true;
    settings.RSA_PublicKey = crypto_lib::RSAKeyStringFromText(kHostKey, true);
}

class QvnctlTest : public ::testing::Test {
  protected:
    // DISPLAY is cleared so no run picks up the tester's display; the screenshot test starts its
    // own.
    void SetUp() override { unsetenv("DISPLAY"); }

    CtlRun Ctl(std::vector<std::string> arguments) {
        // Every Ctl run uses the temporary data folder. The help and version checks call RunCtl
        // directly without it.
        arguments.insert(arguments.begin(), {"--data-dir", admin_data_.path()});
        return RunCtl(std::move(arguments), scratch_.path());
    }

    // An address book with the Hosts, keys sealed under the Master Key.
    void WriteBook(const std::vector<std::tuple<std::string, std::string, OctetString>>& hosts) {
        crypto_lib::testing::ScopedCryptoLibrary library(QVN_BIN_DIR "/libqvn_crypto.so");
        WorkStationList book;
        for (const auto& [name, address, key] : hosts) {
            auto record = std::make_unique<TWorkStationInfo>();
            const size_t colon = address.rfind(':');
            InitWorkStationInfo(*record, name, address.substr(0, colon), key,
                                address.substr(colon + 1));
            book.push_back(std::move(record));
        }
        ASSERT_TRUE(SaveAddressBook(AddressBookPath(admin_data_.path()), book));
        ASSERT_EQ(WriteMasterKeySettings(AdminIniPath(admin_data_.path()), true,
                                         crypto_lib::MD5OfText("Master-8")),
                  0);
        std::ofstream(scratch_.path() + "/master") << "Master-8\n";
        std::ofstream(scratch_.path() + "/key") << kHostKey << "\n";
    }

    // Seals the admin-side key under the working key derived from "Master-8". Sealing failure
    // gives an empty string, which the book treats as no key stored.
    static OctetString SealedHostKey() {
        crypto_lib::testing::ScopedCryptoLibrary library(QVN_BIN_DIR "/libqvn_crypto.so");
        return SealKey(crypto_lib::RSAKeyStringFromText(kHostKey, false),
                       DeriveWorkingKey("Master-8"))
            .value_or("");
    }

    std::string Scratch(const std::string& name) const { return scratch_.path() + "/" + name; }

    platform::testing::TemporaryFolder admin_data_;
    platform::testing::TemporaryFolder scratch_;
};

// lab-1 is reached by name from the book, the second Host only by address, and the third address
// is an unused loopback port. All three lines print in argument order, and the exit is still 1
// because one failed.
TEST_F(QvnctlTest, StatusOfThreeHostsOneDownPrintsThreeLinesAndFails) {
    RunningHost first;
    RunningHost second;
    const std::string down = "127.0.0.1:" + std::to_string(host::testing::UnusedLoopbackPort());
    WriteBook({{"lab-1", first.Address(), ""}});

    const CtlRun plain = Ctl({"status", "lab-1", second.Address(), down});
    EXPECT_EQ(plain.exit_code, 1) << plain.errors;
    const std::vector<std::string> lines = plain.Lines();
    ASSERT_EQ(lines.size(), 3u) << plain.output;
    EXPECT_EQ(lines[0],
              "Host \"lab-1\" was successfully connected (QVN-Host 2.0b, platform 2, service no, "
              "security level 0)");
    EXPECT_EQ(lines[1].rfind("Host \"" + second.Address() + "\" was successfully connected", 0),
              0u);
    EXPECT_EQ(lines[2], "Unable to connect to \"" + down +
                            "\" (QVN-Host is not running on the remote computer). error:s10061");

    const CtlRun json = Ctl({"--json", "status", "lab-1", down});
    EXPECT_EQ(json.exit_code, 1);
    const std::vector<std::string> objects = json.Lines();
    ASSERT_EQ(objects.size(), 2u) << json.output;
    const nlohmann::json connected = nlohmann::json::parse(objects[0]);
    EXPECT_EQ(connected.at("host"), "lab-1");
    EXPECT_EQ(connected.at("port"), first.port);
    EXPECT_EQ(connected.at("state"), "connected");
    EXPECT_EQ(connected.at("kind"), "Success");
    EXPECT_EQ(connected.at("version"), "2.0b");
    EXPECT_EQ(connected.at("service"), false);
    EXPECT_EQ(connected.at("security_level"), 0);
    const nlohmann::json failed = nlohmann::json::parse(objects[1]);
    EXPECT_EQ(failed.at("state"), "failed");
    EXPECT_EQ(failed.at("kind"), "Error");
    EXPECT_FALSE(failed.contains("version"));
}

// "stored" and "bare" share one keyed Host. A stored key opens only with the Master Key file,
// since input is not a terminal. --key-file supplies a key for "bare", and passing the Master Key
// file as the Host key is refused as a wrong key. The output must start with the expected text.
TEST_F(QvnctlTest, EveryKeySituationEndsWithAClearAnswer) {
    RunningHost keyed(UseKey);
    WriteBook({{"stored", keyed.Address(), SealedHostKey()}, {"bare", keyed.Address(), ""}});
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int exit_code;
        std::string text;
    } cases[] = {
        {"stored key opened by the Master Key file",
         {"--master-key-file", Scratch("master"), "status", "stored"},
         0,
         "Host \"stored\" was successfully connected"},
        {"stored key without the Master Key",
         {"status", "stored"},
         1,
         "Connection with \"stored\" needs the Host's Security Key"},
        {"no key stored, none given",
         {"status", "bare"},
         1,
         "Connection with \"bare\" needs the Host's Security Key"},
        {"key given in a file",
         {"--key-file", Scratch("key"), "status", "bare"},
         0,
         "Host \"bare\" was successfully connected"},
        {"wrong key given",
         {"--key-file", Scratch("master"), "status", "bare"},
         1,
         "Connection with \"bare\" was refused: Wrong Security Key"},
    };
    for (const auto& test : cases) {
        const CtlRun run = Ctl(test.arguments);
        EXPECT_EQ(run.exit_code, test.exit_code) << test.name << "\n" << run.errors;
        EXPECT_EQ(run.output.rfind(test.text, 0), 0u) << test.name << "\n" << run.output;
    }
    // A wrong Master Key stops the run with exit 1 and the message on standard error, before any
    // connection.
    std::ofstream(Scratch("wrong-master")) << "Master-9\n";
    const CtlRun wrong = Ctl({"--master-key-file", Scratch("wrong-master"), "status", "stored"});
    EXPECT_EQ(wrong.exit_code, 1);
    EXPECT_NE(wrong.errors.find("Wrong Master Key"), std::string::npos) << wrong.errors;
}

// The first run must be refused, then the 300 ms pause gives a stray power call time to appear
// before checking there was none. After --yes, Eventually polls until the Host records exactly
// "reboot\n".
TEST_F(QvnctlTest, PowerReachesTheHostOnlyWithYesOffATerminal) {
    RunningHost target;
    const CtlRun refused = Ctl({"power", "restart", target.Address()});
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_NE(refused.errors.find("--yes"), std::string::npos) << refused.errors;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(target.PowerCalls(), "");

    const CtlRun sent = Ctl({"--yes", "power", "restart", target.Address()});
    EXPECT_EQ(sent.exit_code, 0) << sent.output << sent.errors;
    EXPECT_EQ(sent.output.rfind("Command RESTART was sent to \"" + target.Address() + "\"", 0), 0u)
        << sent.output;
    EXPECT_TRUE(host::testing::Eventually([&] { return target.PowerCalls() == "reboot\n"; }))
        << target.PowerCalls();
}

// Each wrong invocation must exit 2: no Host, unknown command, timeout 0, unknown power action,
// screenshot without --output, port 99999, and an unknown option.
TEST_F(QvnctlTest, UsageErrorsListHelpAndVersion) {
    WriteBook({{"lab-1", "10.0.0.7:5300", ""}, {"lab-2", "lab-2.example:5279", SealedHostKey()}});
    const CtlRun list = Ctl({"list"});
    EXPECT_EQ(list.exit_code, 0);
    EXPECT_EQ(list.output, "lab-1\t10.0.0.7\t5300\tno key\nlab-2\tlab-2.example\t5279\tkey\n");
    for (const std::vector<std::string>& wrong : {std::vector<std::string>{"status"},
                                                  {"frobnicate", "x"},
                                                  {"--timeout", "0", "status", "x"},
                                                  {"power", "explode", "x"},
                                                  {"screenshot", "x"},
                                                  {"status", "10.0.0.1:99999"},
                                                  {"--bogus", "list"}}) {
        EXPECT_EQ(Ctl(wrong).exit_code, 2) << wrong[0];
    }
    const CtlRun help = RunCtl({"--help"}, scratch_.path());
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.output.find("qvnctl [OPTIONS] status HOST..."), std::string::npos);
    const CtlRun version = RunCtl({"--version"}, scratch_.path());
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_NE(version.output.find("qvnctl"), std::string::npos);
}

// The picture a PNG file holds, 0xRRGGBB row by row.
std::vector<uint32_t> ReadPng(const std::string& path, int& width, int& height) {
    // Returns an empty vector when the file cannot be read, leaving width and height untouched.
    // PNG_FORMAT_RGB makes libpng deliver three octets per pixel, which are packed here.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return {};
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> octets(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, octets.data(), 0, nullptr) == 0) {
        return {};
    }
    width = int(image.width);
    height = int(image.height);
    std::vector<uint32_t> pixels;
    // at + 2 < size stops before a partial triplet, so a short buffer never reads past its end.
    for (size_t at = 0; at + 2 < octets.size(); at += 3) {
        pixels.push_back(uint32_t(octets[at]) << 16 | uint32_t(octets[at + 1]) << 8 |
                         octets[at + 2]);
    }
    return pixels;
}

TEST_F(QvnctlTest, ScreenshotsEqualTheXScreenWithinTheirDepth) {
    // The 1366 × 770 screen is noise, with a 6-pixel yellow strip on the right edge and a 5-pixel
    // cyan strip on the bottom. Equality with the picture therefore also checks that the last
    // columns and rows arrived.
    auto display = screen::TestDisplay::Start(1366, 770);
    ASSERT_TRUE(display) << "Xvfb did not start";
    display->FillWithNoise(5);
    display->FillRectangle(1360, 0, 6, 770, 0xFFFF00);
    display->FillRectangle(0, 765, 1366, 5, 0x00FFFF);
    const std::vector<uint32_t> screen = display->ReadScreen();
    RunningHost target;
    // Each depth's PNG must equal the screen after ColoursAfterWire reduces its colours to that
    // depth, pixel for pixel, at the full 1366 × 770 size.
    for (int depth : {32, 16, 8}) {
        SCOPED_TRACE(depth);
        const std::string file = Scratch("shot-" + std::to_string(depth) + ".png");
        const CtlRun run = Ctl({"--json", "screenshot", target.Address(), "--output", file,
                                "--depth", std::to_string(depth)});
        ASSERT_EQ(run.exit_code, 0) << run.output << run.errors;
        const nlohmann::json line = nlohmann::json::parse(run.output);
        EXPECT_EQ(line.at("file"), file);
        EXPECT_EQ(line.at("width"), 1366);
        EXPECT_EQ(line.at("height"), 770);
        int width = 0;
        int height = 0;
        const std::vector<uint32_t> picture = ReadPng(file, width, height);
        ASSERT_EQ(picture.size(), screen.size());
        EXPECT_TRUE(picture == screen::ColoursAfterWire(screen, depth));
    }
    // With two targets, --output becomes a folder, and each Host's file is named after its
    // address.
    RunningHost second;
    const CtlRun both =
        Ctl({"screenshot", target.Address(), second.Address(), "--output", Scratch("shots")});
    EXPECT_EQ(both.exit_code, 0) << both.output << both.errors;
    EXPECT_TRUE(std::filesystem::exists(Scratch("shots") +
                                        "/127.0.0.1:" + std::to_string(second.port) + ".png"));
}

}  // namespace
}  // namespace qvn::admin
