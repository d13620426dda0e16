#include "host/app/power_command.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/connection/host_window_messages.h"
#include "host/service/child_process.h"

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

std::vector<std::string> CommandLine(const PowerCommandRow& row) {
    if (const char* recorder = std::getenv("QVN_POWER_COMMAND"); recorder && *recorder) {
        return {recorder, std::string(row.word)};
    }
    std::vector<std::string> command = {std::string(row.program), std::string(row.verb)};
    // The session of the Host's display; without it loginctl ends the
    // caller's own session.
    if (row.message == WM_HOST_LOGOFF) {
        if (const char* session = std::getenv("XDG_SESSION_ID"); session && *session) {
            command.emplace_back(session);
        }
    }
    return command;
}

}  // namespace

bool ExecutePowerCommand(uint32_t message) {
    const PowerCommandRow* row = FindRow(message);
    return row != nullptr && RunProgram(CommandLine(*row)).Succeeded();
}

}  // namespace qvn::host
