// The end of the user's session for a Host that runs as an application:
// SIGHUP or the loss of the display is a log-off, SIGTERM a shutdown. Both
// arrive at the handler window as WM_ENDSESSION, as does the Host's own
// pending power command; this decides what the window does with it.
//
//   EndSessionDecision decision = DecideEndSession(EndSessionMessageOf(SessionEnd::LogOff), state);
//   ApplyEndSession(decision, actions);
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "host/connection/host_window_messages.h"
#include "host/messages/lingvo_lib.h"

namespace qvn::host {

enum class SessionEnd { LogOff, Shutdown };

// SIGHUP: log-off; SIGTERM: shutdown; others: none.
std::optional<SessionEnd> SessionEndOfSignal(int signal_number);

// WM_ENDSESSION's meaning: the system ends the session (wParam non-zero) and
// whether as a log-off (ENDSESSION_LOGOFF in lParam). The Host posts itself
// one with neither after a power command.
struct EndSessionMessage {
    bool session_ending = false;
    bool log_off = false;
};

EndSessionMessage EndSessionMessageOf(SessionEnd end);

// The meaning of a WM_ENDSESSION that reached the handler window.
EndSessionMessage EndSessionMessageOf(const WindowMessage& message);

// What the handler window knows when the message arrives.
struct EndSessionState {
    bool power_command_pending = false;  // PowerCommandPending
    uint32_t pending_power_command = 0;  // PendingPowerCommand (1025, 1028, 1029 or 1030)
    bool running_as_service = false;
};

struct EndSessionDecision {
    std::vector<HostText> log_lines;         // written in this order
    bool shut_down_host = false;             // HostShutdown(false) while the listener exists
    bool stop_message_loop = false;          // the loop ends; it runs a pending power command then
    bool execute_power_command_now = false;  // clear PowerCommandPending and run it at once
};

// An application shuts down on a session end or its own power command; a
// service leaves session ends to its control handler and runs a power
// command at once while it keeps running.
EndSessionDecision DecideEndSession(const EndSessionMessage& message, const EndSessionState& state);

struct EndSessionActions {
    std::function<void()> shut_down_host;
    std::function<void()> stop_message_loop;
    std::function<void()> execute_power_command_now;
};

// Writes the log lines, then takes the actions the decision names, in the
// order of the decision's fields.
void ApplyEndSession(const EndSessionDecision& decision, const EndSessionActions& actions);

}  // namespace qvn::host
