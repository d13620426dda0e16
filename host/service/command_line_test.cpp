/*
 * Checks the Host's switch handling end to end. DecideSwitch and ServiceUnitText are tested on
 * their own; HandleCommandLine is tested against what ServiceTestWorld records: unit file,
 * systemctl calls, pop-ups, the Host ini and window messages. Each fixture builds a SwitchContext
 * with Context(program) and reads the results back through UnitPath, SystemctlCalls, Popups and
 * RunAsServiceText. Install cases use a real executable in a folder whose name has a space and a
 * "$", so the unit must quote it. Reinstall cases pass a shell script as the program so that its
 * runs can be counted.
 */
#include "host/service/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <condition_variable>
#include <filesystem>
#include <map>

#include "common/platform/class_window.h"
#include "common/platform/ini_file.h"
#include "host/messages/error_texts.h"
#include "host/messages/fatal_error.h"
#include "host/service/child_process.h"
#include "host/service/service_test_world.h"
#include "host/settings/registry_settings.h"
#include "host/tray/config_tool.h"

namespace qvn::host {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Passed where no service should run; if a switch did run it, its -1 would show up as exit_code,
// and no case expects -1.
const ServiceRunner kNoService = [] { return -1; };

// "missing" is the default returned when the key is absent, so a test can tell a mode that was
// never written from a written "0".
std::string RunAsServiceText() {
    return platform::ReadIniString(HostIniPath(), kHostIniSection, kRunAsServiceKey, "missing");
}

// Builds the exact pop-up text expected for a failed install: the error text for `code`, wrapped
// by FatalErrorMessage with the install heading. UninstallFailure below does the same for removal.
std::string InstallFailure(uint32_t code) {
    return FatalErrorMessage(ServiceErrorText(code), HostText::UnableToInstallService);
}

std::string UninstallFailure(uint32_t code) {
    return FatalErrorMessage(ServiceErrorText(code), HostText::UnableToUninstallService);
}

TEST(DecideSwitchTest, ReadsTheFirstTwoArguments) {
    struct Case {
        std::vector<std::string> arguments;
        SwitchAction action;
        bool silent;
    };
    // Letter case matters per switch: "/Remove" falls through to Dispatch while "/Install" and
    // "/Uninstall" still act, and "/i" alone is enough. "/silent" counts only in lower case, so
    // "/SILENT" leaves silent false. Without a slash, and for "/" alone, the arguments go to
    // Dispatch.
    const Case cases[] = {
        {{}, SwitchAction::None, false},
        {{"/remove"}, SwitchAction::Remove, false},
        {{"/Remove"}, SwitchAction::Dispatch, false},
        {{"/autorun"}, SwitchAction::RegisterAutorun, false},
        {{"/install"}, SwitchAction::Install, false},
        {{"/Install", "/silent"}, SwitchAction::Install, true},
        {{"/i"}, SwitchAction::Install, false},
        {{"/uninstall", "/silent"}, SwitchAction::Uninstall, true},
        {{"/Uninstall", "/SILENT"}, SwitchAction::Uninstall, false},
        {{"/service"}, SwitchAction::Dispatch, false},
        {{"install"}, SwitchAction::Dispatch, false},
        {{"/"}, SwitchAction::Dispatch, false},
    };
    for (const Case& item : cases) {
        const SwitchDecision decision = DecideSwitch(item.arguments);
        EXPECT_EQ(decision.action, item.action) << ::testing::PrintToString(item.arguments);
        EXPECT_EQ(decision.silent, item.silent) << ::testing::PrintToString(item.arguments);
    }
}

// A path becomes one literal word of ExecStart: no new line can slip in,
// systemd's "%" specifiers stay text, and a name systemd refuses to run (a
// quote or a backslash in it) is refused here.
TEST(ServiceUnitTextTest, KeepsTheProgramPathOneLiteralWord) {
    // Each path is refused for its own reason: no leading slash, a newline that would add an
    // ExecStartPre line, a double quote, and a backslash.
    for (const char* refused : {"qvn/qvn_host", "/opt/qvn_host\nExecStartPre=/bin/sh",
                                "/opt/\"q\"/qvn_host", "/opt/a\\b/qvn_host"}) {
        EXPECT_EQ(ServiceUnitText(refused, {}), std::nullopt) << refused;
    }
    // The display fields are checked as well: a DISPLAY value carrying a newline, which would add
    // a User= line, makes the whole unit refused.
    EXPECT_EQ(ServiceUnitText("/opt/qvn_host", {":0\nUser=nobody", ""}), std::nullopt);
    // Worked example: "%" is doubled to "%%" so systemd reads no specifier, while "$HOME" and the
    // space stay as they are inside the quotes. With empty display fields no Environment line is
    // written.
    const std::optional<std::string> text = ServiceUnitText("/opt/100%/$HOME q/qvn_host", {});
    ASSERT_TRUE(text.has_value());
    EXPECT_THAT(*text, HasSubstr("\nExecStart=\"/opt/100%%/$HOME q/qvn_host\" /service\n"));
    EXPECT_THAT(*text, Not(HasSubstr("Environment")));
    // Environment= expands "%" but takes "$" as it stands.
    const std::optional<std::string> with_display =
        ServiceUnitText("/opt/qvn_host", {":0", "/home/a$b/100%/.Xauthority"});
    ASSERT_TRUE(with_display.has_value());
    EXPECT_THAT(*with_display,
                HasSubstr("\nEnvironment=\"XAUTHORITY=/home/a$b/100%%/.Xauthority\"\n"));
}

class CommandLineTest : public ServiceTestWorld {
  protected:
    // A real executable in a folder whose name needs quoting in a unit.
    std::string InstalledProgram() {
        const std::string folder = folders_.Path("program $folder");
        std::filesystem::create_directory(folder);
        const std::string program = folder + "/qvn_host";
        // /bin/true is copied so that ExecStart points at a file that can run, which
        // systemd-analyze verify below checks.
        std::filesystem::copy_file("/bin/true", program);
        return program;
    }
};

TEST_F(CommandLineTest, InstallWritesTheUnitEnablesItAndRecordsTheServiceMode) {
    const std::string program = InstalledProgram();
    const CommandLineResult result = HandleCommandLine({"/install"}, Context(program), kNoService);

    EXPECT_TRUE(result.end_process);
    EXPECT_EQ(result.exit_code, 0);
    // The whole unit is compared: Type=notify, the quoted path followed by "/service", and the
    // DISPLAY value that the test context carries.
    EXPECT_EQ(ReadFile(UnitPath()),
              "[Unit]\n"
              "Description=QVN-Host\n"
              "After=network.target\n"
              "\n"
              "[Service]\n"
              "Type=notify\n"
              "ExecStart=\"" +
                  program +
                  "\" /service\n"
                  "Environment=DISPLAY=:7\n"
                  "\n"
                  "[Install]\n"
                  "WantedBy=multi-user.target\n");
    // The order is part of the expectation: daemon-reload must come before enable --now so that
    // systemd knows the new unit.
    EXPECT_THAT(SystemctlCalls(), ElementsAre("daemon-reload", "enable --now QVN-Host.service"));
    EXPECT_EQ(RunAsServiceText(), "1");
    ASSERT_EQ(Popups().size(), 1u);
    EXPECT_EQ(Popups()[0].Text, HostTextOf(HostText::ServiceInstalled));
    EXPECT_EQ(Popups()[0].Icon, MessageIcon::Information);
}

TEST_F(CommandLineTest, InstalledUnitPassesSystemdVerification) {
    if (!std::filesystem::exists("/usr/bin/systemd-analyze")) {
        GTEST_SKIP() << "systemd-analyze is not installed";
    }
    const std::string program = InstalledProgram();
    HandleCommandLine({"/install", "/silent"}, Context(program), kNoService);

    // The unit path goes in as "$1" of sh -c, so it reaches systemd-analyze as one word despite
    // the space and "$" in the folder name. 2>&1 puts any warning into the captured output.
    const ProgramRun verify =
        RunProgram({"sh", "-c", "systemd-analyze verify \"$1\" 2>&1", "sh", UnitPath()},
                   {.capture_output = true, .time_limit = std::chrono::seconds(60)});
    EXPECT_EQ(verify.exit_status, 0) << verify.output;
    // Exit status 0 alone is not enough, because verify can print warnings about a unit and still
    // succeed; any line naming the unit counts as a failure.
    EXPECT_EQ(verify.output.find("QVN-Host.service"), std::string::npos) << verify.output;
}

// Install and uninstall outcomes: exit code, the pop-up (none when empty) and
// whether the unit is there afterwards.
TEST_F(CommandLineTest, InstallAndUninstallReportEachOutcome) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool unit_before;
        bool unit_folder_exists;
        int systemctl_status;
        int exit_code;
        std::string popup;
        bool unit_after;
        std::vector<std::string> systemctl_calls;
    };
    const std::vector<std::string> kInstallCalls = {"daemon-reload",
                                                    "enable --now QVN-Host.service"};
    const std::vector<std::string> kDisableCall = {"disable --now QVN-Host.service"};
    // Outcomes traced through the cases: when daemon-reload fails, enable is never called and the
    // written unit stays; the pop-up with code 1066 appears only without /silent, and a silent
    // failure still exits 0. A missing unit folder fails with code 2 even under /silent. Removing
    // an absent unit succeeds silently but fails with 1060 when a pop-up is allowed.
    const Case cases[] = {
        {"silent install", {"/install", "/silent"}, false, true, 0, 0, "", true, kInstallCalls},
        {"systemctl fails",
         {"/install"},
         false,
         true,
         1,
         1,
         InstallFailure(1066),
         true,
         {"daemon-reload"}},
        {"systemctl fails silently",
         {"/install", "/silent"},
         false,
         true,
         1,
         0,
         "",
         true,
         {"daemon-reload"}},
        {"no unit folder, even silent",
         {"/install", "/silent"},
         false,
         false,
         0,
         1,
         InstallFailure(2),
         false,
         {}},
        {"uninstall",
         {"/uninstall"},
         true,
         true,
         0,
         0,
         std::string(HostTextOf(HostText::ServiceUninstalled)),
         false,
         {"disable --now QVN-Host.service", "daemon-reload"}},
        {"uninstall silent without unit",
         {"/uninstall", "/silent"},
         false,
         true,
         0,
         0,
         "",
         false,
         {}},
        {"uninstall without unit",
         {"/uninstall"},
         false,
         true,
         0,
         1,
         UninstallFailure(1060),
         false,
         {}},
        {"disable fails",
         {"/Uninstall"},
         true,
         true,
         1,
         1,
         UninstallFailure(1066),
         true,
         kDisableCall},
        {"disable fails silently", {"/u", "/silent"}, true, true, 1, 0, "", true, kDisableCall},
    };
    const std::string program = InstalledProgram();
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // The call log and the unit folder are rebuilt for each case, so each case sees only its
        // own systemctl calls and unit.
        std::filesystem::remove(folders_.Path("systemctl.calls"));
        std::filesystem::remove_all(folders_.Path("units"));
        if (item.unit_folder_exists) {
            std::filesystem::create_directory(folders_.Path("units"));
        }
        if (item.unit_before) {
            std::ofstream(UnitPath()) << "[Service]\n";
        }
        SetSystemctlExitStatus(item.systemctl_status);
        // Pop-ups pile up across cases, so each case compares against the count taken before its
        // own call.
        const size_t popups_before = Popups().size();

        const CommandLineResult result =
            HandleCommandLine(item.arguments, Context(program), kNoService);

        EXPECT_TRUE(result.end_process);
        EXPECT_EQ(result.exit_code, item.exit_code);
        const std::vector<HostMessage> popups = Popups();
        if (item.popup.empty()) {
            EXPECT_EQ(popups.size(), popups_before);
        } else {
            ASSERT_EQ(popups.size(), popups_before + 1);
            EXPECT_EQ(popups.back().Text, item.popup);
        }
        EXPECT_EQ(std::filesystem::exists(UnitPath()), item.unit_after);
        EXPECT_EQ(SystemctlCalls(), item.systemctl_calls);
    }
}

class ReinstallTest : public ServiceTestWorld {
  protected:
    void SetUp() override {
        ServiceTestWorld::SetUp();
        // Starts with a unit already present, so /install has to remove it first by running the
        // program again.
        std::ofstream(UnitPath()) << "[Service]\n";
        // Stands in for the Host program: records each run; "/uninstall"
        // removes the unit unless told to keep it.
        program_ = WriteScript("qvn_host", "echo \"$*\" >> " + folders_.Path("host.runs") +
                                               "\n"
                                               "if [ \"$1\" = /uninstall ] && [ ! -e " +
                                               folders_.Path("keep-unit") + " ]; then rm " +
                                               UnitPath() + "; fi\n");
    }

    std::vector<std::string> HostRuns() const { return Lines(folders_.Path("host.runs")); }

    std::string program_;
};

// With a unit present, install does no systemctl work itself. It runs the program twice,
// "/uninstall /silent" then "/install"; the script only records those runs, so no systemctl call
// or pop-up appears.
TEST_F(ReinstallTest, PresentUnitIsRemovedThenInstalledByTwoRunsOfTheProgram) {
    const CommandLineResult result = HandleCommandLine({"/install"}, Context(program_), kNoService);

    EXPECT_TRUE(result.end_process);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_THAT(HostRuns(), ElementsAre("/uninstall /silent", "/install"));
    EXPECT_THAT(SystemctlCalls(), IsEmpty());
    EXPECT_THAT(Popups(), IsEmpty());
}

TEST_F(ReinstallTest, SilentInstallStaysSilentInTheSecondRun) {
    HandleCommandLine({"/install", "/silent"}, Context(program_), kNoService);
    // The /silent given to the first call is passed on to the second run; the removal run is
    // silent in both tests.
    EXPECT_THAT(HostRuns(), ElementsAre("/uninstall /silent", "/install /silent"));
}

// A unit the removal run could not remove ends the install instead of
// starting another round of re-runs.
TEST_F(ReinstallTest, UnitThatCannotBeRemovedEndsWithTheExistsError) {
    // The keep-unit file makes the script skip its rm, so the unit is still there after the
    // removal run and install fails with code 1073 without a second run.
    std::ofstream(folders_.Path("keep-unit")) << "";
    const CommandLineResult result = HandleCommandLine({"/install"}, Context(program_), kNoService);

    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(HostRuns(), ElementsAre("/uninstall /silent"));
    ASSERT_EQ(Popups().size(), 1u);
    EXPECT_EQ(Popups()[0].Text, InstallFailure(1073));
}

TEST_F(CommandLineTest, AutorunWritesTheDesktopEntryAndTheApplicationMode) {
    // The path holds a space, "$", a backslash and "%" to show the desktop entry's escaping: "$"
    // and the backslash get backslash escapes that are then doubled, giving "\\$" and "\\\\" in
    // the file, and "%" becomes "%%".
    const std::string program = folders_.Path("a $b\\c%d/qvn_host");
    const CommandLineResult result = HandleCommandLine({"/autorun"}, Context(program), kNoService);

    EXPECT_TRUE(result.end_process);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(ReadFile(folders_.Path("config/autostart/quorvane-control-host.desktop")),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Quorvane Control-Host\n"
              "Exec=\"" +
                  folders_.Path("a \\\\$b\\\\\\\\c%%d/qvn_host") + "\"\n");
    // Autorun records application mode: the ini key holds "0".
    EXPECT_EQ(RunAsServiceText(), "0");
    EXPECT_THAT(Popups(), IsEmpty());
}

TEST_F(CommandLineTest, AutorunThatCannotWriteShowsThePopUpAndStartsTheHost) {
    const std::string blocked = folders_.Path("not-a-folder");
    std::ofstream(blocked) << "";
    // XDG_CONFIG_HOME points at a regular file, so the autostart folder cannot be created under
    // it.
    setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);

    const CommandLineResult result =
        HandleCommandLine({"/autorun"}, Context("/opt/qvn/qvn_host"), kNoService);

    // A failed autorun does not end the process: after the error pop-up the Host starts as an
    // application, and the run mode stays unwritten.
    EXPECT_FALSE(result.end_process);
    ASSERT_EQ(Popups().size(), 1u);
    EXPECT_EQ(Popups()[0].Text, "Can't write data to the registry. Error code: 20");
    EXPECT_EQ(Popups()[0].Icon, MessageIcon::Error);
    EXPECT_EQ(RunAsServiceText(), "missing");
}

TEST_F(CommandLineTest, RemovePostsQuitToTheHostAndCloseToTheOtherWindows) {
    std::mutex guard;
    std::condition_variable arrived;
    std::map<std::string, platform::PostedMessage> received;
    std::vector<std::unique_ptr<platform::ClassWindowListener>> windows;
    const std::string classes[] = {"QVN_HOST_HandlerWindow", "TQVN_ADMIN_temp_form",
                                   "TMessageQVN_Host_Frm", "TPropertiesQVN_Host_Frm"};
    // One listener for each window class that /remove targets; each one records the last message
    // it gets and wakes the waiting test thread.
    for (const std::string& window_class : classes) {
        auto listening = platform::ClassWindowListener::Listen(
            window_class, [&, window_class](const platform::PostedMessage& message) {
                const std::lock_guard<std::mutex> lock(guard);
                received[window_class] = message;
                arrived.notify_all();
            });
        ASSERT_EQ(listening.error, 0) << window_class;
        windows.push_back(std::move(listening.listener));
    }

    const CommandLineResult result =
        HandleCommandLine({"/remove"}, Context("/opt/qvn/qvn_host"), kNoService);

    EXPECT_TRUE(result.end_process);
    EXPECT_EQ(result.exit_code, 0);
    std::unique_lock<std::mutex> lock(guard);
    // The messages are posted, so the test waits up to ten seconds until all four classes have
    // reported.
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return received.size() == std::size(classes); }));
    // The Host's handler window expects message 1032, while the three forms expect the close
    // message.
    EXPECT_EQ(received["QVN_HOST_HandlerWindow"].message, 1032u);
    for (const char* closed :
         {"TQVN_ADMIN_temp_form", "TMessageQVN_Host_Frm", "TPropertiesQVN_Host_Frm"}) {
        EXPECT_EQ(received[closed].message, kWindowMessageClose) << closed;
    }
    // The lock is released before the listeners are stopped, because their callbacks take the same
    // mutex.
    lock.unlock();
    for (auto& window : windows) {
        window->Stop();
    }
}

// Any other argument runs the service only when systemd started the process.
TEST_F(CommandLineTest, OtherArgumentsRunTheServiceOnlyUnderSystemd) {
    struct Case {
        std::vector<std::string> arguments;
        const char* notify_socket;
        bool runs_service;
    };
    // Only an exact "/service" as the first argument together with a non-empty NOTIFY_SOCKET runs
    // the service. An empty variable, a missing slash or "/service" in second place each start the
    // Host as an application, with end_process false and exit code 0.
    const Case cases[] = {
        {{"/service"}, "/run/systemd/notify", true},
        {{"/service"}, nullptr, false},
        {{"/service"}, "", false},
        {{"service"}, "/run/systemd/notify", false},
        {{"/whatever", "/service"}, "/run/systemd/notify", false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(::testing::PrintToString(item.arguments));
        if (item.notify_socket != nullptr) {
            setenv("NOTIFY_SOCKET", item.notify_socket, 1);
        } else {
            unsetenv("NOTIFY_SOCKET");
        }
        bool service_ran = false;
        const CommandLineResult result =
            HandleCommandLine(item.arguments, Context("/opt/qvn/qvn_host"), [&] {
                service_ran = true;
                return 7;
            });
        EXPECT_EQ(service_ran, item.runs_service);
        EXPECT_EQ(result.end_process, item.runs_service);
        EXPECT_EQ(result.exit_code, item.runs_service ? 7 : 0);
    }
    // Cleared so that later tests do not see the socket set by the last case.
    unsetenv("NOTIFY_SOCKET");
}

}  // namespace
}  // namespace qvn::host
