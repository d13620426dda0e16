#include "host/app/power_command.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "host/connection/host_window_messages.h"
#include "host/service/run_mode.h"
#include "host/settings/test_folders.h"

namespace qvn::host {
namespace {

using namespace std::chrono_literals;

void SetOrUnset(const char* name, const char* value) {
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

constexpr const char* kTouchedVariables[] = {"PATH", "DISPLAY", "XDG_SESSION_ID",
                                             "QVN_POWER_COMMAND"};

// Keeps the variables the power commands read as they were before the test,
// and the run mode at application.
class PowerCommandTest : public ::testing::Test {
  protected:
    PowerCommandTest() {
        for (size_t at = 0; at < std::size(kTouchedVariables); ++at) {
            if (const char* value = getenv(kTouchedVariables[at])) {
                saved_[at] = value;
            }
        }
    }
    ~PowerCommandTest() override {
        for (size_t at = 0; at < std::size(kTouchedVariables); ++at) {
            if (saved_[at]) {
                setenv(kTouchedVariables[at], saved_[at]->c_str(), 1);
            } else {
                unsetenv(kTouchedVariables[at]);
            }
        }
        SetRunningAsService(false);
    }

    std::string WriteScript(const std::string& name, const std::string& body) const {
        const std::string path = folders_.Path(name);
        std::ofstream(path) << "#!/bin/sh\n" << body;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    std::string Calls() const {
        std::stringstream content;
        content << std::ifstream(folders_.Path("calls")).rdbuf();
        return content.str();
    }

    TestFolders folders_;
    std::optional<std::string> saved_[std::size(kTouchedVariables)];
};

TEST_F(PowerCommandTest, RecorderGetsExactlyItsWord) {
    setenv("QVN_POWER_COMMAND",
           WriteScript("recorder", "echo \"$@\" >> '" + folders_.Path("calls") + "'\n").c_str(), 1);
    struct Case {
        uint32_t message;
        const char* word;
    };
    const Case cases[] = {{WM_HOST_POWEROFF, "poweroff\n"},
                          {WM_HOST_SHUTDOWN, "halt\n"},
                          {WM_HOST_REBOOT, "reboot\n"},
                          {WM_HOST_LOGOFF, "logoff\n"}};
    for (const Case& item : cases) {
        std::filesystem::remove(folders_.Path("calls"));
        EXPECT_TRUE(ExecutePowerCommand(item.message));
        EXPECT_EQ(Calls(), item.word);
    }
    std::filesystem::remove(folders_.Path("calls"));
    EXPECT_FALSE(ExecutePowerCommand(WM_HOST_RELOAD));
    EXPECT_FALSE(std::filesystem::exists(folders_.Path("calls")));
}

TEST_F(PowerCommandTest, HangingCommandIsGivenUpAtTheLimit) {
    // exec: the killed process is the sleeper itself, nothing is left behind.
    setenv("QVN_POWER_COMMAND", WriteScript("hanging", "exec sleep 30\n").c_str(), 1);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(ExecutePowerCommand(WM_HOST_REBOOT, {.command = 200ms, .session_query = 200ms}));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

// A loginctl of the test's own, the only program on PATH: it records its
// arguments and shows session 3 on display :0 and session c7 without one.
TEST_F(PowerCommandTest, LogOffEndsTheSessionOfTheHostsDisplay) {
    const std::string calls = folders_.Path("calls");
    std::filesystem::create_directory(folders_.Path("bin"));
    WriteScript(
        "bin/loginctl",
        "echo \"$@\" >> '" + calls +
            "'\n"
            "case \"$1\" in\n"
            "list-sessions) printf '      3 1000 alice seat0 tty2\\n     c7 0 root - -\\n' ;;\n"
            "show-session) printf 'Id=3\\nDisplay=:0\\nState=active\\n\\n"
            "Id=c7\\nDisplay=\\nState=online\\n' ;;\n"
            "esac\n");
    unsetenv("QVN_POWER_COMMAND");
    setenv("PATH", folders_.Path("bin").c_str(), 1);

    const std::string lookup =
        "list-sessions --no-legend\nshow-session -p Id -p Display -p State 3 c7\n";
    struct Case {
        const char* name;
        bool service;
        const char* display;
        const char* own_session;
        bool terminated;
        std::string calls;
    };
    const Case cases[] = {
        {"service on its display", true, ":0.0", "9", true, lookup + "terminate-session 3\n"},
        {"application in its own session", false, ":0", "9", true, "terminate-session 9\n"},
        {"application without a session id", false, ":0", nullptr, true,
         lookup + "terminate-session 3\n"},
        {"no session on the display", true, ":1", nullptr, false, lookup},
        {"no display", true, nullptr, nullptr, false, ""},
    };
    for (const Case& item : cases) {
        std::filesystem::remove(calls);
        SetRunningAsService(item.service);
        SetOrUnset("DISPLAY", item.display);
        SetOrUnset("XDG_SESSION_ID", item.own_session);
        EXPECT_EQ(ExecutePowerCommand(WM_HOST_LOGOFF), item.terminated) << item.name;
        EXPECT_EQ(Calls(), item.calls) << item.name;
    }
}

}  // namespace
}  // namespace qvn::host
