#include "host/input/session_lock.h"

#include <errno.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace qvn::input {

bool LockSessions() {
    const char* power_command = getenv("QVN_POWER_COMMAND");
    std::vector<std::string> arguments;
    if (power_command != nullptr && power_command[0] != '\0') {
        arguments = {power_command, "lock"};
    } else {
        arguments = {"loginctl", "lock-sessions"};
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace qvn::input
