// Locks the sessions of this computer: what Ctrl+Alt+Del from the console
// does while the Host runs as a service. Runs "$QVN_POWER_COMMAND lock" when
// that variable is set, else "loginctl lock-sessions", and waits for it for
// at most a few seconds (a command that hangs is killed).
//
//   bool locked = qvn::input::LockSessions();
#pragma once

namespace qvn::input {

// True when the command ran and exited with status 0 in time.
bool LockSessions();

}  // namespace qvn::input
