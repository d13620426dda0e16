// Carries out a power command that an administrator sent: switch off, shut
// down, restart or log off this computer. $QVN_POWER_COMMAND, when set, is
// run in place of the system's commands with one word (tests give a
// recorder).
//
//   ExecutePowerCommand(WM_HOST_REBOOT);  // "systemctl reboot", waited for
//   ExecutePowerCommand(WM_HOST_LOGOFF);  // "$QVN_POWER_COMMAND logoff" in tests
#pragma once

#include <cstdint>

namespace qvn::host {

// Runs the command for the message and waits for it: WM_HOST_POWEROFF
// "systemctl poweroff", WM_HOST_SHUTDOWN "systemctl halt", WM_HOST_REBOOT
// "systemctl reboot", WM_HOST_LOGOFF "loginctl terminate-session"; with
// $QVN_POWER_COMMAND that program with "poweroff", "halt", "reboot" or
// "logoff". False when there is no such command or it did not succeed.
bool ExecutePowerCommand(uint32_t message);

}  // namespace qvn::host
