/*
 * Turns a session end, whether a signal or a WM_ENDSESSION message, into an EndSessionMessage,
 * then decides from that message and the window's state what to log and what to do.
 * DecideEndSession only fills an EndSessionDecision and calls nothing, so it can be tested without
 * side effects. ApplyEndSession is the only place the actions run. Callers decide first, then
 * apply.
 */
#include "host/service/session_end.h"

#include <signal.h>

#include "host/messages/event_log.h"

namespace qvn::host {

std::optional<SessionEnd> SessionEndOfSignal(int signal_number) {
    if (signal_number == SIGHUP) {
        return SessionEnd::LogOff;
    }
    if (signal_number == SIGTERM) {
        return SessionEnd::Shutdown;
    }
    return std::nullopt;
}

EndSessionMessage EndSessionMessageOf(SessionEnd end) {
    // A signal always ends the session, so session_ending is true; only LogOff sets log_off, so
    // SIGTERM yields {true, false}.
    return {true, end == SessionEnd::LogOff};
}

EndSessionMessage EndSessionMessageOf(const WindowMessage& message) {
    return {message.wParam != 0, (message.lParam & ENDSESSION_LOGOFF) != 0};
}

EndSessionDecision DecideEndSession(const EndSessionMessage& message,
                                    const EndSessionState& state) {
    EndSessionDecision decision;
    // A real session end with no command waiting: the log-off line is written in both modes, but a
    // service stops at logging and takes no action.
    if (!state.power_command_pending && message.session_ending) {
        if (message.log_off) {
            decision.log_lines.push_back(HostText::ComputerLoggedOff);
        }
        if (!state.running_as_service) {
            if (!message.log_off) {
                decision.log_lines.push_back(HostText::ComputerSwitchedOff);
            }
            decision.shut_down_host = true;
            decision.stop_message_loop = true;
        }
        return decision;
    }
    // Reached when the session is not ending, such as the Host's own post {false, false}. With no
    // command pending there is nothing to log or do.
    if (!state.power_command_pending) {
        return decision;
    }
    if (state.running_as_service) {
        decision.execute_power_command_now = true;
        return decision;
    }
    // An application logs by the pending command, not by the message. A log-off session end while
    // WM_HOST_SHUTDOWN waits logs ComputerSwitchedOff.
    decision.log_lines.push_back(state.pending_power_command == WM_HOST_LOGOFF
                                     ? HostText::ComputerLoggedOff
                                     : HostText::ComputerSwitchedOff);
    decision.shut_down_host = true;
    decision.stop_message_loop = true;
    return decision;
}

// Log lines are written before any action runs, so they reach the log before the host shuts down
// or the loop stops.
void ApplyEndSession(const EndSessionDecision& decision, const EndSessionActions& actions) {
    for (HostText line : decision.log_lines) {
        WriteLogLine(HostTextOf(line));
    }
    if (decision.shut_down_host) {
        actions.shut_down_host();
    }
    if (decision.stop_message_loop) {
        actions.stop_message_loop();
    }
    if (decision.execute_power_command_now) {
        actions.execute_power_command_now();
    }
}

}  // namespace qvn::host
