/*
 * Drives RunServiceMain and the control handler end to end against a temporary world. The status
 * reports go to a test notification socket, systemctl is a recording script and the Host log is
 * written to a temporary folder. A fake message loop raises SIGTERM on the test thread, where
 * TerminationSignals has blocked it. The loop then takes the signal through the signalfd and
 * dispatches it exactly as the Host's loop would, until the handler tells it to stop. The tests
 * check the exit codes, the order of the notification messages, the log lines, the shutdown count
 * and the fatal pop-ups.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>

#include "host/service/run_mode.h"
#include "host/service/service_control.h"
#include "host/service/service_status.h"
#include "host/service/service_test_world.h"
#include "host/service/test_notify_socket.h"
#include "host/settings/registry_settings.h"

namespace qvn::host {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class ServiceMainTest : public ServiceTestWorld {
  protected:
    // Points the Host log at a fresh folder and clears the service flag, so each test sees whether
    // RunServiceMain sets that flag itself.
    void SetUp() override {
        ServiceTestWorld::SetUp();
        std::filesystem::create_directory(folders_.Path("logs"));
        TRegistrySettings& settings = HostSettings();
        SetDefaultSettings(settings);
        settings.LogFile_Use = true;
        settings.LogFile_path = folders_.Path("logs");
        SetRunningAsService(false);
    }
    void TearDown() override {
        SetDefaultSettings(HostSettings());
        ServiceTestWorld::TearDown();
    }

    // The log's texts without their time stamps.
    std::vector<std::string> LogTexts() const {
        std::vector<std::string> texts;
        // Each line is cut after the first "> ", so "<stamp> text" yields "text"; lines without it
        // are kept whole, and a trailing CR is dropped first.
        for (std::string line : Lines(folders_.Path("logs/qvn-host.log"))) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            const size_t stamp_end = line.find("> ");
            texts.push_back(stamp_end == std::string::npos ? line : line.substr(stamp_end + 2));
        }
        return texts;
    }

    // Host actions whose message loop raises SIGTERM and serves it as the
    // program's loop would: the control handler runs on the loop's thread.
    ServiceHostActions HostThatIsStoppedBySignal(TerminationSignals& signals) {
        return {
            .host_startup = [this] { return startup_result_; },
            .host_shutdown = [this] { ++shutdowns_; },
            .run_message_loop =
                [this, &signals] {
                    // The signal is blocked in this thread by the fixture's TerminationSignals, so
                    // it waits on the signalfd and the first TakeSignal gets SIGTERM.
                    raise(SIGTERM);
                    // The loop runs until the handler calls stop_message_loop. It asserts on each
                    // step because a missing signal or control would otherwise spin forever.
                    while (!stop_message_loop_) {
                        const std::optional<int> signal_number = signals.TakeSignal();
                        ASSERT_TRUE(signal_number.has_value());
                        const std::optional<ServiceControl> control = ServiceControlOfSignal(
                            *signal_number, ServiceManager::FromEnvironment());
                        ASSERT_TRUE(control.has_value());
                        HandleServiceControl(*control, status_, actions_);
                    }
                },
            .stop_message_loop = [this] { stop_message_loop_ = true; },
        };
    }

    // The reporter each test drives, passed to both RunServiceMain and HandleServiceControl.
    ServiceStatusReporter status_;
    // The loop lambda reads this member when it calls the handler, so every test assigns the
    // fixture's actions here before starting the loop.
    ServiceHostActions actions_;
    // What host_startup returns: 0 lets the service reach the running state, and any other value
    // is the failing start-up code.
    int startup_result_ = 0;
    int shutdowns_ = 0;
    bool stop_message_loop_ = false;
};

// Start pending, running, then stopped twice: once from the handler's ReportCurrentState and once
// from RunServiceMain after the loop returns.
TEST_F(ServiceMainTest, StopBySigtermReportsEachStateInOrderAndEndsWithZero) {
    NotifySocket notify(folders_.Path("notify"));
    ASSERT_TRUE(notify.bound());
    TerminationSignals signals;
    ASSERT_EQ(signals.error(), 0);
    actions_ = HostThatIsStoppedBySignal(signals);

    const int exit_code = RunServiceMain(status_, signals, actions_);

    EXPECT_EQ(exit_code, 0);
    EXPECT_TRUE(RunningAsService());
    EXPECT_EQ(shutdowns_, 1);
    EXPECT_THAT(notify.Messages(),
                ElementsAre(kNotifyStartPending, kNotifyRunning, kNotifyStopped, kNotifyStopped));
    EXPECT_THAT(LogTexts(), ElementsAre("QVN-Host service was stopped by user"));
    // The single systemctl call is the state check for the one SIGTERM; with the fixture's
    // "running" answer the signal maps to the stop control.
    EXPECT_THAT(SystemctlCalls(), ElementsAre("is-system-running"));
}

// SIGTERM's log lines by the system's state and an earlier failed report.
TEST_F(ServiceMainTest, ControlHandlerLogsStopOrShutdown) {
    struct Case {
        const char* system_state;
        uint32_t last_status_error;
        std::vector<std::string> log;
        std::string last_report;
    };
    // "degraded" shows that any answer other than "stopping" means stop. A last status error of
    // 111 suppresses the second log line and rides on the stopped report as EXIT_STATUS=111.
    const Case cases[] = {
        {"running", 0, {"QVN-Host service was stopped by user"}, kNotifyStopped},
        {"degraded", 0, {"QVN-Host service was stopped by user"}, kNotifyStopped},
        {"running", 111, {}, kNotifyStopped + "\nEXIT_STATUS=111"},
        {"stopping",
         0,
         {"The computer was switched off or shutdown or restarted",
          "QVN-Host was closed by system"},
         kNotifyStopped},
        {"stopping",
         111,
         {"The computer was switched off or shutdown or restarted"},
         kNotifyStopped + "\nEXIT_STATUS=111"},
    };
    NotifySocket notify(folders_.Path("notify"));
    ASSERT_TRUE(notify.bound());
    TerminationSignals signals;
    for (const Case& item : cases) {
        SCOPED_TRACE(std::string(item.system_state) + " " + std::to_string(item.last_status_error));
        std::filesystem::remove(folders_.Path("logs/qvn-host.log"));
        SetSystemState(item.system_state);
        // Stands in for an earlier failed report; the handler reads it before logging, and
        // ReportCurrentState sends it as EXIT_STATUS.
        status_.SetLastStatusError(item.last_status_error);
        stop_message_loop_ = false;
        shutdowns_ = 0;
        actions_ = HostThatIsStoppedBySignal(signals);

        // Calls the loop directly, without RunServiceMain, so only the handler's report reaches
        // the socket in each case.
        actions_.run_message_loop();

        EXPECT_EQ(shutdowns_, 1);
        EXPECT_EQ(status_.CurrentState(), ServiceState::Stopped);
        EXPECT_THAT(LogTexts(), ElementsAreArray(item.log));
        EXPECT_THAT(notify.Messages(), ElementsAre(item.last_report));
    }
}

TEST_F(ServiceMainTest, FailedStartUpStopsWithItsCode) {
    NotifySocket notify(folders_.Path("notify"));
    TerminationSignals signals;
    actions_ = HostThatIsStoppedBySignal(signals);
    // Start-up fails, so the loop never runs and no SIGTERM is raised; the one shutdown comes from
    // RunServiceMain's failure path.
    startup_result_ = 1056;

    const int exit_code = RunServiceMain(status_, signals, actions_);

    // 1056 does not fit an exit status; systemd gets it as EXIT_STATUS.
    EXPECT_EQ(exit_code, 1);
    EXPECT_EQ(shutdowns_, 1);
    EXPECT_EQ(status_.LastStatusError(), 1056u);
    // No running report is sent, because start-up fails before it.
    EXPECT_THAT(notify.Messages(),
                ElementsAre(kNotifyStartPending, kNotifyStopped + "\nEXIT_STATUS=1056"));
}

TEST_F(ServiceMainTest, UnreachableNotificationSocketIsAFatalStartFailure) {
    // Names a path nobody listens on, so the start-pending report fails with ENOENT and takes the
    // 'b' path.
    setenv("NOTIFY_SOCKET", folders_.Path("nobody-listens").c_str(), 1);
    TerminationSignals signals;
    actions_ = HostThatIsStoppedBySignal(signals);

    const int exit_code = RunServiceMain(status_, signals, actions_);
    // Cleared before the assertions, because the ASSERT_EQ below may return early and would leave
    // the variable set for later tests.
    unsetenv("NOTIFY_SOCKET");

    // ENOENT fits in 8 bits, so the exit code is the errno itself; the Host was never started, so
    // no shutdown runs.
    EXPECT_EQ(exit_code, ENOENT);
    EXPECT_EQ(shutdowns_, 0);
    EXPECT_THAT(LogTexts(), ElementsAre("Fatal error: Unable to start service. Error code:b2"));
    ASSERT_EQ(Popups().size(), 1u);
    EXPECT_EQ(Popups()[0].Icon, MessageIcon::Error);
}

TEST(ServiceStatusTextTest, CarriesTheWaitHintAndTheExitStatus) {
    EXPECT_EQ(ServiceStatusText(ServiceState::StartPending, 0, 0), "STATUS=QVN-Host is starting");
    // 8000 ms becomes EXTEND_TIMEOUT_USEC=8000000; a hint of 0 leaves that line out, as the line
    // above shows.
    EXPECT_EQ(ServiceStatusText(ServiceState::StartPending, 0, 8000), kNotifyStartPending);
    EXPECT_EQ(ServiceStatusText(ServiceState::Running, 0, 0), kNotifyRunning);
    EXPECT_EQ(ServiceStatusText(ServiceState::Stopped, 0, 0), kNotifyStopped);
    EXPECT_EQ(ServiceStatusText(ServiceState::Stopped, 10048, 0),
              kNotifyStopped + "\nEXIT_STATUS=10048");
}

}  // namespace
}  // namespace qvn::host
