#include "host/input/session_lock.h"

#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/service/child_process.h"

namespace qvn::input {
namespace {

// Locking takes well under a second; the connection thread that asked for it
// must not wait for a command that hangs.
constexpr std::chrono::seconds kLockTimeLimit{5};

std::vector<std::string> LockCommandLine() {
    const char* power_command = getenv("QVN_POWER_COMMAND");
    if (power_command != nullptr && power_command[0] != '\0') {
        return {power_command, "lock"};
    }
    return {"loginctl", "lock-sessions"};
}

}  // namespace

bool LockSessions() {
    return host::RunProgram(LockCommandLine(), {.time_limit = kLockTimeLimit}).Succeeded();
}

}  // namespace qvn::input
