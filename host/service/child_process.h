// Starting other programs from the Host: systemctl, the Host itself for a
// re-install, the configuration tool. Children get a clean start: default
// signal handling with nothing blocked, no inherited descriptors beyond the
// standard three, and no NOTIFY_SOCKET (only the service process itself may
// report to systemd).
//
//   ProgramRun run = RunProgram({"/usr/bin/systemctl", "is-system-running"}, {.capture_output =
//   true}); int error = StartDetached({tool_path, "/about"});
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace qvn::host {

struct RunOptions {
    bool capture_output = false;
    // The child is killed when it has not ended by then; none waits for ever.
    std::optional<std::chrono::milliseconds> time_limit;
};

// How a run ended: `start_error` is 0 or the errno that kept the program from
// starting; otherwise `exit_status` is its exit code (128 + signal number when
// a signal ended it) and `timed_out` tells that it was killed at the limit.
struct ProgramRun {
    int start_error = 0;
    int exit_status = -1;
    bool timed_out = false;
    std::string output;  // standard output when captured

    bool Succeeded() const { return start_error == 0 && !timed_out && exit_status == 0; }
};

// Runs `arguments` (the program first: a path, or a name looked up in PATH)
// and waits for it to end.
ProgramRun RunProgram(const std::vector<std::string>& arguments, const RunOptions& options = {});

// Starts `arguments` in a session of its own, not as a child of this process
// (nothing is left to reap); 0 once the program runs, else the errno that kept
// it from starting.
int StartDetached(const std::vector<std::string>& arguments);

// Marks every descriptor from `first` below `limit` close-on-exec, one at a
// time: what a child does where the kernel lacks close_range's flag for it
// (before Linux 5.11). Async-signal-safe.
void MarkDescriptorsCloseOnExec(int first, int limit);

}  // namespace qvn::host
