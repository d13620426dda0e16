#include "host/app/power_command.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/connection/host_window_messages.h"
#include "host/service/child_process.h"
#include "host/service/display_session.h"
#include "host/service/run_mode.h"

namespace qvn::host {
namespace {

struct PowerCommandRow {
    uint32_t message;
    std::string_view word;
    std::string_view program;
    std::string_view verb;
};

constexpr PowerCommandRow kPowerCommands[] = {
    {WM_HOST_POWEROFF, "poweroff", "systemctl", "poweroff"},
    {WM_HOST_SHUTDOWN, "halt", "systemctl", "halt"},
    {WM_HOST_REBOOT, "reboot", "systemctl", "reboot"},
    {WM_HOST_LOGOFF, "logoff", "loginctl", "terminate-session"},
};

const PowerCommandRow* FindRow(uint32_t message) {
    const auto* row =
        std::find_if(std::begin(kPowerCommands), std::end(kPowerCommands),
                     [message](const PowerCommandRow& r) { return r.message == message; });
    return row == std::end(kPowerCommands) ? nullptr : row;
}

std::string_view EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The session to end: without one, loginctl would end its caller's own
// session, and a service has none.
std::optional<std::string> LogOffSession(std::chrono::milliseconds query_limit) {
    const std::string_view own_session = EnvironmentValue("XDG_SESSION_ID");
    if (!RunningAsService() && IsSessionId(own_session)) {
        return std::string(own_session);
    }
    return FindDisplaySession(EnvironmentValue("DISPLAY"), query_limit);
}

std::optional<std::vector<std::string>> CommandLine(const PowerCommandRow& row,
                                                    const PowerCommandLimits& limits) {
    if (const std::string_view recorder = EnvironmentValue("QVN_POWER_COMMAND");
        !recorder.empty()) {
        return std::vector<std::string>{std::string(recorder), std::string(row.word)};
    }
    std::vector<std::string> command = {std::string(row.program), std::string(row.verb)};
    if (row.message == WM_HOST_LOGOFF) {
        std::optional<std::string> session = LogOffSession(limits.session_query);
        if (!session) {
            return std::nullopt;
        }
        command.push_back(std::move(*session));
    }
    return command;
}

}  // namespace

bool ExecutePowerCommand(uint32_t message, const PowerCommandLimits& limits) {
    const PowerCommandRow* row = FindRow(message);
    if (row == nullptr) {
        return false;
    }
    const std::optional<std::vector<std::string>> command = CommandLine(*row, limits);
    return command && RunProgram(*command, {.time_limit = limits.command}).Succeeded();
}

}  // namespace qvn::host
