/*
 * Starts other programs with fork and execve, either waiting for them (with optional output
 * capture and a time limit) or detached through an intermediate child. Prepare builds every string
 * and pointer array before fork, and ExecInChild resets signals, redirects standard output, marks
 * inherited descriptors close-on-exec and calls execve. A close-on-exec pipe carries the start
 * result: a successful execve closes it with no data, while a failure writes the child's errno,
 * which AwaitStart reads. RunProgram then reads output and waits up to the deadline, kills the
 * child with SIGKILL when it passes, and reaps it once it has been forked.
 */
#include "host/service/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "common/platform/unique_descriptor.h"

// Read directly by Prepare to copy this process's environment for the child.
extern char** environ;

namespace qvn::host {
namespace {

using platform::UniqueDescriptor;
using Clock = std::chrono::steady_clock;

// Environment entries starting with this prefix are left out of every child's environment.
constexpr std::string_view kNotifySocketEntry = "NOTIFY_SOCKET=";
// Used only when PATH is unset; an empty PATH still yields one empty folder, which is searched as
// ".".
constexpr std::string_view kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

// Everything the child needs, built before fork: between fork and exec the
// child may only make async-signal-safe calls, so nothing is allocated there.
struct PreparedCommand {
    std::string program;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    // Point into the strings of arguments and environment and end with nullptr, as execve needs;
    // those strings must not change once PointersOf has run.
    std::vector<char*> argument_pointers;
    std::vector<char*> environment_pointers;
    // Computed before fork for MarkDescriptorsCloseOnExec, the child's fallback when close_range
    // fails.
    int descriptor_limit = 0;
};

// One past the highest descriptor the process may hold, for closing them one
// by one; bounded, since the limit may be set very high.
int DescriptorLimit() {
    // Cap of 1 << 20 = 1048576 descriptors, used as is when getrlimit fails or reports no limit.
    constexpr rlim_t kHighestLimit = 1 << 20;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return int(kHighestLimit);
    }
    return int(std::min(limit.rlim_cur, kHighestLimit));
}

// A name with a slash is used as given; otherwise the PATH folders are tried in order for an
// executable file and the first hit wins. Example: PATH "/a::/b" and name "sh" try /a/sh, ./sh,
// then /b/sh.
std::string ResolveProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return name;
    }
    const char* configured = getenv("PATH");
    std::string_view search_path = configured != nullptr ? configured : kDefaultSearchPath;
    while (true) {
        const size_t colon = search_path.find(':');
        std::string folder(search_path.substr(0, colon));
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (colon == std::string_view::npos) {
            return name;  // execve then fails with ENOENT
        }
        search_path.remove_prefix(colon + 1);
    }
}

// Takes non-const strings because execve wants char*; the result ends with the nullptr terminator.
std::vector<char*> PointersOf(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Precondition: arguments is not empty, which both callers check. Program lookup allocates and
// calls getenv, so it is done here in the parent.
PreparedCommand Prepare(const std::vector<std::string>& arguments) {
    PreparedCommand command;
    command.program = ResolveProgram(arguments.front());
    command.arguments = arguments;
    // A null environ yields an empty environment for the child.
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (!std::string_view(*entry).starts_with(kNotifySocketEntry)) {
            command.environment.emplace_back(*entry);
        }
    }
    command.argument_pointers = PointersOf(command.arguments);
    command.environment_pointers = PointersOf(command.environment);
    command.descriptor_limit = DescriptorLimit();
    return command;
}

struct Pipe {
    UniqueDescriptor read_end;
    UniqueDescriptor write_end;
    // errno from pipe2, with both ends invalid; 0 on success.
    int error = 0;
};

Pipe OpenPipe() {
    int ends[2];
    // Both ends are close-on-exec, so the start report's write end closes at a successful execve.
    // dup2 onto standard output makes a copy without the flag, so captured output stays open
    // across exec.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return {UniqueDescriptor(), UniqueDescriptor(), errno};
    }
    return {UniqueDescriptor(ends[0]), UniqueDescriptor(ends[1]), 0};
}

// Sends the errno as sizeof(int) bytes, retrying only on EINTR.
void ReportStartError(int error_pipe, int error) {
    while (write(error_pipe, &error, sizeof error) < 0 && errno == EINTR) {
    }
}

// Runs in the child after fork: async-signal-safe calls only.
[[noreturn]] void ExecInChild(const PreparedCommand& command, int error_pipe, int output_pipe) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    // sigaction fails for SIGKILL and SIGSTOP; such failures are ignored.
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        sigaction(signal_number, &default_action, nullptr);
    }
    sigset_t nothing_blocked;
    sigemptyset(&nothing_blocked);
    // The signal mask survives fork and exec, so it is emptied here.
    sigprocmask(SIG_SETMASK, &nothing_blocked, nullptr);
    // A negative output_pipe leaves standard output as inherited.
    if (output_pipe >= 0 && dup2(output_pipe, STDOUT_FILENO) < 0) {
        ReportStartError(error_pipe, errno);
        _exit(127);
    }
    // Sockets and locks of the Host must not outlive it in its children.
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        // ENOSYS (no close_range) and EINVAL (flag not supported) fall back to marking descriptors
        // one at a time; other errors end the child with a report.
        if (errno != ENOSYS && errno != EINVAL) {
            ReportStartError(error_pipe, errno);
            _exit(127);
        }
        MarkDescriptorsCloseOnExec(3, command.descriptor_limit);
    }
    // On success execve does not return, and the close-on-exec report pipe closes.
    execve(command.program.c_str(), command.argument_pointers.data(),
           command.environment_pointers.data());
    // Status 127 after a failed exec; the parent takes the reported errno as start_error.
    ReportStartError(error_pipe, errno);
    _exit(127);
}

// 0 once the child has called exec (the close-on-exec pipe reached its end),
// else the errno the child reported.
int AwaitStart(const UniqueDescriptor& error_pipe) {
    // A full int read means the child reported an error. End of file means exec succeeded, and a
    // short read or a read error also gives 0.
    int error = 0;
    while (true) {
        const ssize_t got = read(error_pipe.get(), &error, sizeof error);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return got == static_cast<ssize_t>(sizeof error) ? error : 0;
    }
}

// Example: a child ended by SIGKILL (9) gives 137.
int ExitStatusOf(int wait_status) {
    if (WIFSIGNALED(wait_status)) {
        return 128 + WTERMSIG(wait_status);
    }
    return WEXITSTATUS(wait_status);
}

// -1 when waitpid fails for any reason other than EINTR.
int WaitForExit(pid_t child) {
    int wait_status = 0;
    while (waitpid(child, &wait_status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return ExitStatusOf(wait_status);
}

// -1 makes poll wait without end; a passed deadline gives 0, so poll returns at once.
int MillisecondsLeft(std::optional<Clock::time_point> deadline) {
    if (!deadline) {
        return -1;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Reads until the child closes its output; false when the deadline came first.
bool ReadOutput(int output, std::optional<Clock::time_point> deadline, std::string& text) {
    char buffer[4096];
    while (true) {
        pollfd waiting{output, POLLIN, 0};
        const int ready = poll(&waiting, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // ready is 0 only when the deadline passed, which gives false; a poll error other than
        // EINTR ends reading as if complete.
        if (ready <= 0) {
            return ready < 0;
        }
        const ssize_t got = read(output, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // End of file comes once every write end is closed, including copies held by the child's
        // own children.
        if (got <= 0) {
            return true;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
}

// Waits for the child's end until the deadline; false when it came first.
bool AwaitExit(pid_t child, std::optional<Clock::time_point> deadline) {
    // Without a deadline, the blocking waitpid in RunProgram does all the waiting.
    if (!deadline) {
        return true;
    }
    // glibc 2.36 declares pidfd_open without C linkage; the system call is the same.
    UniqueDescriptor process(static_cast<int>(syscall(SYS_pidfd_open, child, 0)));
    if (!process.valid()) {
        return true;  // the plain wait below still reaps it
    }
    while (true) {
        pollfd waiting{process.get(), POLLIN, 0};
        const int ready = poll(&waiting, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // A pidfd becomes readable when the process ends; a poll error also returns true, and
        // WaitForExit then blocks until the child is reaped.
        return ready != 0;
    }
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& arguments, const RunOptions& options) {
    ProgramRun run;
    if (arguments.empty()) {
        run.start_error = EINVAL;
        return run;
    }
    const PreparedCommand command = Prepare(arguments);
    Pipe start_report = OpenPipe();
    Pipe output = options.capture_output ? OpenPipe() : Pipe{};
    if (start_report.error != 0 || output.error != 0) {
        run.start_error = start_report.error != 0 ? start_report.error : output.error;
        return run;
    }
    // Computed before fork, so one deadline covers both reading output and waiting for the exit.
    std::optional<Clock::time_point> deadline;
    if (options.time_limit) {
        deadline = Clock::now() + *options.time_limit;
    }
    const pid_t child = fork();
    if (child < 0) {
        run.start_error = errno;
        return run;
    }
    if (child == 0) {
        ExecInChild(command, start_report.write_end.get(), output.write_end.get());
    }
    // The parent must close its write ends, or AwaitStart and ReadOutput would never see end of
    // file.
    start_report.write_end.Reset();
    output.write_end.Reset();
    run.start_error = AwaitStart(start_report.read_end);
    if (run.start_error == 0) {
        const bool complete =
            !options.capture_output || ReadOutput(output.read_end.get(), deadline, run.output);
        // Timed out when output reading hit the deadline, or when the child closed its output but
        // outlived the deadline.
        run.timed_out = !complete || !AwaitExit(child, deadline);
        if (run.timed_out) {
            // The child is reaped below, so a killed run reports exit_status 137.
            kill(child, SIGKILL);
        }
    }
    // Also reached after a start error, since the child still exits with 127 and must be reaped.
    run.exit_status = WaitForExit(child);
    return run;
}

int StartDetached(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return EINVAL;
    }
    const PreparedCommand command = Prepare(arguments);
    Pipe start_report = OpenPipe();
    if (start_report.error != 0) {
        return start_report.error;
    }
    const pid_t child = fork();
    if (child < 0) {
        return errno;
    }
    if (child == 0) {
        // The intermediate child leaves at once, so init adopts the program
        // and this process has no child to reap.
        setsid();
        const pid_t program = fork();
        if (program < 0) {
            ReportStartError(start_report.write_end.get(), errno);
            _exit(127);
        }
        if (program > 0) {
            // The grandchild keeps the report pipe's write end, so the parent still learns whether
            // its exec succeeded.
            _exit(0);
        }
        // -1: the detached program keeps the inherited standard output.
        ExecInChild(command, start_report.write_end.get(), -1);
    }
    start_report.write_end.Reset();
    // The intermediate child is reaped first; the report then comes from the grandchild alone.
    WaitForExit(child);
    return AwaitStart(start_report.read_end);
}

void MarkDescriptorsCloseOnExec(int first, int limit) {
    for (int descriptor = first; descriptor < limit; ++descriptor) {
        // Descriptors that are not open make F_GETFD fail and are skipped.
        const int flags = fcntl(descriptor, F_GETFD);
        if (flags >= 0) {
            fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
        }
    }
}

}  // namespace qvn::host
