/*
 * Checks the signal and message mappings, then runs DecideEndSession over a table of cases
 * combining mode, message and pending command. Each case lists the expected log lines, whether the
 * host shuts down and whether the command runs at once. stop_message_loop is checked against the
 * same shut_down flag, because every path in the decision sets the two together.
 */
#include "host/service/session_end.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include "host/connection/host_window_messages.h"

namespace qvn::host {
namespace {

using ::testing::ElementsAreArray;

TEST(SessionEndTest, SignalsMapOntoLogOffAndShutdown) {
    EXPECT_EQ(SessionEndOfSignal(SIGHUP), SessionEnd::LogOff);
    EXPECT_EQ(SessionEndOfSignal(SIGTERM), SessionEnd::Shutdown);
    // Any signal other than SIGHUP and SIGTERM gives no session end.
    EXPECT_EQ(SessionEndOfSignal(SIGUSR1), std::nullopt);
    EXPECT_TRUE(EndSessionMessageOf(SessionEnd::LogOff).log_off);
    EXPECT_FALSE(EndSessionMessageOf(SessionEnd::Shutdown).log_off);
    const EndSessionMessage posted =
        EndSessionMessageOf(WindowMessage{WM_ENDSESSION, 1, ENDSESSION_LOGOFF});
    EXPECT_TRUE(posted.session_ending && posted.log_off);
    // A wParam of 0 means the session is not ending, whatever lParam holds.
    EXPECT_FALSE(EndSessionMessageOf(WindowMessage{WM_ENDSESSION, 0, 0}).session_ending);
}

TEST(SessionEndTest, DecidesByModeAndPendingPowerCommand) {
    struct Case {
        const char* name;
        EndSessionMessage message;
        EndSessionState state;
        std::vector<HostText> log;
        bool shut_down;
        bool execute_now;
    };
    const EndSessionMessage kLogOff = EndSessionMessageOf(SessionEnd::LogOff);
    const EndSessionMessage kShutdown = EndSessionMessageOf(SessionEnd::Shutdown);
    // Both flags are false, which is what EndSessionMessageOf gives for a WM_ENDSESSION with
    // wParam and lParam both 0.
    const EndSessionMessage kOwnPost{};  // posted by the Host after a power command
    // The state {} is an application with no command waiting, and {false, 0, true} is a service
    // with none. "service, shutdown" expects no line because a service logs only a log-off.
    // "nothing to do" needs a message that is not ending the session and no pending command.
    const Case cases[] = {
        {"application, log-off", kLogOff, {}, {HostText::ComputerLoggedOff}, true, false},
        {"application, shutdown", kShutdown, {}, {HostText::ComputerSwitchedOff}, true, false},
        {"service, log-off",
         kLogOff,
         {false, 0, true},
         {HostText::ComputerLoggedOff},
         false,
         false},
        {"service, shutdown", kShutdown, {false, 0, true}, {}, false, false},
        {"application, own log-off command",
         kOwnPost,
         {true, WM_HOST_LOGOFF, false},
         {HostText::ComputerLoggedOff},
         true,
         false},
        {"application, own shutdown command",
         kOwnPost,
         {true, WM_HOST_SHUTDOWN, false},
         {HostText::ComputerSwitchedOff},
         true,
         false},
        {"application, session ends while a command waits",
         kLogOff,
         {true, WM_HOST_SHUTDOWN, false},
         {HostText::ComputerSwitchedOff},
         true,
         false},
        {"service, own shutdown command",
         kOwnPost,
         {true, WM_HOST_SHUTDOWN, true},
         {},
         false,
         true},
        {"nothing to do", kOwnPost, {}, {}, false, false},
    };
    for (const Case& item : cases) {
        // Labels any failing expectation below with the case name, since all cases share one loop.
        SCOPED_TRACE(item.name);
        const EndSessionDecision decision = DecideEndSession(item.message, item.state);
        EXPECT_THAT(decision.log_lines, ElementsAreArray(item.log));
        EXPECT_EQ(decision.shut_down_host, item.shut_down);
        EXPECT_EQ(decision.stop_message_loop, item.shut_down);
        EXPECT_EQ(decision.execute_power_command_now, item.execute_now);
    }
}

}  // namespace
}  // namespace qvn::host
