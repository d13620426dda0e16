// End-to-end tests of qvn_host's switches and run modes: installing and
// removing the systemd service through a recording systemctl, the start at
// logon, "/remove", the service's status reports and stop, and the end of an
// application's session by signal or by the loss of its display.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "common/platform/ini_file.h"
#include "host/app/host_process_fixture.h"
#include "host/screen/test_display.h"
#include "host/service/test_notify_socket.h"

namespace qvn::host {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

const std::string kProgram = QVN_BIN_DIR "/qvn_host";
const std::string kStartedAsApplication = "QVN-Host was started as simple application";
const std::string kClosedBySystem = "QVN-Host was closed by system";

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return atom;
}

std::string WindowTitle(xcb_connection_t* connection, xcb_window_t window) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256),
        nullptr);
    std::string title;
    if (reply != nullptr) {
        title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     size_t(xcb_get_property_value_length(reply)));
    }
    free(reply);
    return title;
}

// Asks every top-level window with the title to close, as a window
// manager's close button does; how many there were.
int CloseWindowsTitled(xcb_connection_t* connection, const std::string& title) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (tree == nullptr) {
        return 0;
    }
    int closed = 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        if (WindowTitle(connection, children[i]) != title) {
            continue;
        }
        xcb_client_message_event_t close{};
        close.response_type = XCB_CLIENT_MESSAGE;
        close.format = 32;
        close.window = children[i];
        close.type = Atom(connection, "WM_PROTOCOLS");
        close.data.data32[0] = Atom(connection, "WM_DELETE_WINDOW");
        close.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, children[i], XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&close));
        ++closed;
    }
    free(tree);
    xcb_flush(connection);
    return closed;
}

class HostModesTest : public HostProcessTest {
  protected:
    void SetUp() override {
        HostProcessTest::SetUp();
        for (const char* name : {"config", "units"}) {
            std::filesystem::create_directory(folders_.Path(name));
        }
        setenv("XDG_CONFIG_HOME", folders_.Path("config").c_str(), 1);
        setenv("QVN_SYSTEMD_DIR", folders_.Path("units").c_str(), 1);
        // Records its arguments and answers "is-system-running" from a file.
        const std::string systemctl = folders_.Path("systemctl");
        std::ofstream(systemctl) << "#!/bin/sh\necho \"$*\" >> '"
                                 << folders_.Path("systemctl.calls")
                                 << "'\n[ \"$1\" = is-system-running ] && cat '"
                                 << folders_.Path("system.state") << "'\nexit 0\n";
        std::filesystem::permissions(systemctl, std::filesystem::perms::owner_all);
        setenv("QVN_SYSTEMCTL", systemctl.c_str(), 1);
        SetSystemState("running");
    }
    void TearDown() override {
        for (const char* name : {"XDG_CONFIG_HOME", "QVN_SYSTEMD_DIR", "QVN_SYSTEMCTL"}) {
            unsetenv(name);
        }
    }

    // Runs the program with a switch to its end; its exit code, or -1.
    int RunSwitch(const std::vector<std::string>& arguments) {
        return world_.Spawn(arguments, StderrPath(++started_))
            ->WaitForExit(std::chrono::seconds(20));
    }

    void SetSystemState(const std::string& state) {
        std::ofstream(folders_.Path("system.state")) << state << "\n";
    }
    std::vector<std::string> SystemctlCalls() const {
        std::vector<std::string> lines;
        std::ifstream file(folders_.Path("systemctl.calls"));
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        std::filesystem::remove(folders_.Path("systemctl.calls"));
        return lines;
    }
    std::string UnitPath() const { return folders_.Path("units/QVN-Host.service"); }
    std::string RunAsService() const {
        return platform::ReadIniString(folders_.Path("data/qvn-host.ini"), "Settings",
                                       "RunAsService", "missing");
    }
};

TEST_F(HostModesTest, InstallWritesTheUnitAndReinstallRunsUninstallThenInstall) {
    ASSERT_EQ(RunSwitch({"/install"}), 0);
    const std::string unit = ReadFile(UnitPath());
    EXPECT_THAT(unit, HasSubstr("\nType=notify\n"));
    EXPECT_THAT(unit, HasSubstr("\nExecStart=" + kProgram + " /service\n"));
    EXPECT_THAT(unit, HasSubstr("\nWantedBy=multi-user.target\n"));
    EXPECT_THAT(SystemctlCalls(), ElementsAre("daemon-reload", "enable --now QVN-Host.service"));
    EXPECT_EQ(RunAsService(), "1");
    EXPECT_THAT(ReadFile(StderrPath(1)), HasSubstr("Service is installed successfully"));

    // The unit is there: the program removes it and installs afresh, each in
    // a run of its own.
    ASSERT_EQ(RunSwitch({"/install", "/silent"}), 0);
    EXPECT_THAT(SystemctlCalls(), ElementsAre("disable --now QVN-Host.service", "daemon-reload",
                                              "daemon-reload", "enable --now QVN-Host.service"));
    EXPECT_EQ(ReadFile(UnitPath()), unit);
    EXPECT_EQ(ReadFile(StderrPath(2)), "");
}

TEST_F(HostModesTest, UninstallRemovesTheUnitAndIsQuietWithoutOne) {
    ASSERT_EQ(RunSwitch({"/install", "/silent"}), 0);
    SystemctlCalls();
    ASSERT_EQ(RunSwitch({"/uninstall", "/silent"}), 0);
    EXPECT_THAT(SystemctlCalls(), ElementsAre("disable --now QVN-Host.service", "daemon-reload"));
    EXPECT_FALSE(std::filesystem::exists(UnitPath()));

    ASSERT_EQ(RunSwitch({"/uninstall", "/silent"}), 0);
    EXPECT_THAT(SystemctlCalls(), IsEmpty());
    EXPECT_EQ(ReadFile(StderrPath(3)), "");
    // Without "/silent" the missing unit is a failure with its code.
    EXPECT_EQ(RunSwitch({"/uninstall"}), 1);
    EXPECT_THAT(ReadFile(StderrPath(4)), HasSubstr("Unable to uninstall service"));
}

TEST_F(HostModesTest, AutorunRegistersTheStartAtLogonWithoutStartingTheHost) {
    ASSERT_EQ(RunSwitch({"/autorun"}), 0);
    const std::string entry =
        ReadFile(folders_.Path("config/autostart/quorvane-control-host.desktop"));
    EXPECT_THAT(entry, HasSubstr("Type=Application\n"));
    EXPECT_THAT(entry, HasSubstr("Name=Quorvane Control-Host\n"));
    EXPECT_THAT(entry, HasSubstr("Exec=" + kProgram + "\n"));
    EXPECT_EQ(RunAsService(), "0");
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
    EXPECT_FALSE(platform::FindWindowByClass(kHandlerWindowClass));
}

TEST_F(HostModesTest, RemoveStopsTheRunningHost) {
    auto host = StartHost();
    EXPECT_EQ(RunSwitch({"/remove"}), 0);
    EXPECT_EQ(host->WaitForExit(), 0);
    EXPECT_THAT(LogTexts(), ElementsAre("", kStartedAsApplication, kClosedBySystem));
}

// systemd's SIGTERM: a stop while the system runs, a shutdown while it goes
// down. Either way the Host reports its three states in order and ends with 0.
TEST_F(HostModesTest, ServiceReportsItsStatesAndStopsOnSigterm) {
    const struct {
        const char* system_state;
        std::vector<std::string> logged;
    } cases[] = {
        {"running",
         {"", "QVN-Host was started as service WinNT", "QVN-Host service was stopped by user"}},
        {"stopping",
         {"", "QVN-Host was started as service WinNT",
          "The computer was switched off or shutdown or restarted", kClosedBySystem}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.system_state);
        std::filesystem::remove(LogPath());
        SetSystemState(test.system_state);
        NotifySocket notify(folders_.Path("notify"));
        ASSERT_TRUE(notify.bound());
        auto host = StartHost(true, {"/service"});
        std::vector<std::string> messages;
        ASSERT_TRUE(Eventually([&] {
            for (std::string& message : notify.Messages()) {
                messages.push_back(std::move(message));
            }
            return messages.size() == 2;
        }));
        host->Signal(SIGTERM);
        EXPECT_EQ(host->WaitForExit(), 0);
        for (std::string& message : notify.Messages()) {
            messages.push_back(std::move(message));
        }
        // The control handler reports the stop, the service main routine
        // once more as it returns.
        EXPECT_THAT(messages, ElementsAre(kNotifyStartPending, kNotifyRunning, kNotifyStopped,
                                          kNotifyStopped));
        EXPECT_THAT(LogTexts(), ElementsAreArray(test.logged));
        std::filesystem::remove(folders_.Path("notify"));
    }
}

// As an application, each signal ends the session its own way, logs it and
// closes the Host.
TEST_F(HostModesTest, ApplicationEndsItsSessionOnSignals) {
    const struct {
        int signal_number;
        std::vector<std::string> logged;
    } cases[] = {
        {SIGTERM,
         {"", kStartedAsApplication, "The computer was switched off or shutdown or restarted",
          kClosedBySystem}},
        {SIGHUP, {"", kStartedAsApplication, "The computer was logged off", kClosedBySystem}},
        {SIGINT, {"", kStartedAsApplication, kClosedBySystem}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.signal_number);
        std::filesystem::remove(LogPath());
        auto host = StartHost();
        host->Signal(test.signal_number);
        EXPECT_EQ(host->WaitForExit(), 0);
        EXPECT_THAT(LogTexts(), ElementsAreArray(test.logged));
        EXPECT_FALSE(std::filesystem::exists(folders_.Path("power.calls")));
    }
}

// With a display the Host runs a GUI event loop (pop-up windows, the tray
// check): it quits cleanly, a failed start ends at once and leaves its
// pop-up on the screen, and the display's end is a log-off.
TEST_F(HostModesTest, HostOnADisplayEndsCleanlyEveryWay) {
    auto display = screen::TestDisplay::Start(640, 480);
    if (!display) {
        GTEST_SKIP() << "Xvfb cannot be started";
    }
    auto host = StartHost();
    ASSERT_EQ(platform::PostMessageToClass(kHandlerWindowClass, WM_HOST_QUIT, 0, 0), 0);
    EXPECT_EQ(host->WaitForExit(), 0);

    {
        const platform::UniqueDescriptor occupant(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(settings_.TCPPortNumber));
        ASSERT_EQ(bind(occupant.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        host = StartHost(false);
        // It ends about 100 ms after raising the pop-up (a second, give or
        // take the load of a busy machine).
        EXPECT_EQ(host->WaitForExit(std::chrono::seconds(3)), 1);
        EXPECT_THAT(ReadFile(StderrPath(2)), HasSubstr("already in use"));
        // The pop-up outlives the Host, waiting for the user to close it.
        EXPECT_TRUE(Eventually(
            [&] { return CloseWindowsTitled(display->Connection(), "QVN-Host: ERROR") > 0; }));
    }

    std::filesystem::remove(LogPath());
    host = StartHost();
    display.reset();
    EXPECT_EQ(host->WaitForExit(), 0);
    EXPECT_THAT(LogTexts(), ElementsAre("", kStartedAsApplication, "The computer was logged off",
                                        kClosedBySystem));
    EXPECT_FALSE(platform::FindWindowByClass(kHandlerWindowClass));
}

}  // namespace
}  // namespace qvn::host
