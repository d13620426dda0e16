/*
 * Holds the four power commands in one constant table and finds them by their qvnctl word with a
 * linear search. PowerCommands hands out the whole table in its order: off, shutdown, restart,
 * logoff.
 */
#include "admin/messages/power_commands.h"

#include <algorithm>

#include "common/protocol/message_header.h"

namespace qvn::admin {
namespace {

constexpr PowerCommand kPowerCommands[] = {
    {"off", protocol::kTypeSwitchOff, AdminText::PowerSwitchOff, AdminText::SwitchOffRemote},
    {"shutdown", protocol::kTypeShutDown, AdminText::PowerShutDown, AdminText::ShutdownRemote},
    {"restart", protocol::kTypeRestart, AdminText::PowerRestart, AdminText::RestartRemote},
    {"logoff", protocol::kTypeLogOff, AdminText::PowerLogOff, AdminText::LogoffRemote},
};

}  // namespace

std::span<const PowerCommand> PowerCommands() {
    return kPowerCommands;
}

const PowerCommand* FindPowerCommand(std::string_view ctl_word) {
    const auto* found =
        std::find_if(std::begin(kPowerCommands), std::end(kPowerCommands),
                     [&](const PowerCommand& command) { return command.ctl_word == ctl_word; });
    // The returned pointer points into the static table and stays valid for the program's life. An
    // unknown word gives nullptr, and the match is exact and case-sensitive.
    return found != std::end(kPowerCommands) ? found : nullptr;
}

}  // namespace qvn::admin
