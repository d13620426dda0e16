// Carries out a power command that an administrator sent: switch off, shut
// down, restart or log off this computer. $QVN_POWER_COMMAND, when set, is
// run in place of the system's commands with one word (tests give a
// recorder). Every command has a time limit, so one that waits (on a password
// prompt, a stuck manager) never holds the Host's event loop for good.
//
//   ExecutePowerCommand(WM_HOST_REBOOT);  // "systemctl reboot", waited for
//   ExecutePowerCommand(WM_HOST_LOGOFF);  // "loginctl terminate-session 2"
#pragma once

#include <chrono>
#include <cstdint>

namespace qvn::host {

struct PowerCommandLimits {
    // systemctl and loginctl only queue the job and return at once; the
    // margin covers a manager slowed by a busy system, while a service Host
    // (which keeps running) is not held longer than that.
    std::chrono::milliseconds command = std::chrono::seconds(30);
    // Each query for the session of the display; logind answers at once.
    std::chrono::milliseconds session_query = std::chrono::seconds(5);
};

// Runs the command for the message and waits for it, at most the limits:
// WM_HOST_POWEROFF "systemctl poweroff", WM_HOST_SHUTDOWN "systemctl halt",
// WM_HOST_REBOOT "systemctl reboot", WM_HOST_LOGOFF "loginctl
// terminate-session <session>"; with $QVN_POWER_COMMAND that program with
// "poweroff", "halt", "reboot" or "logoff". The session is an application's
// own $XDG_SESSION_ID when set, otherwise the one showing $DISPLAY; without a
// session nothing is run. False when nothing was run or the command did not
// succeed in time.
bool ExecutePowerCommand(uint32_t message, const PowerCommandLimits& limits = {});

}  // namespace qvn::host
