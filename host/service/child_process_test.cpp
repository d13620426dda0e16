/*
 * Runs real programs (sh, sleep and a written script) to check exit status and output capture,
 * start errors, killing at the time limit, and the clean start a child gets. It also checks the
 * one-by-one close-on-exec fallback and that detached starts leave nothing to reap.
 */
#include "host/service/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/settings/test_folders.h"

namespace qvn::host {
namespace {

using namespace std::chrono_literals;

// "sh" is found through PATH; exit 3 makes Succeeded false even though the start succeeded.
TEST(ChildProcessTest, ReportsOutputExitStatusAndStartErrors) {
    const ProgramRun run = RunProgram({"sh", "-c", "echo hello; exit 3"},
                                      {.capture_output = true, .time_limit = std::nullopt});
    EXPECT_EQ(run.start_error, 0);
    EXPECT_EQ(run.exit_status, 3);
    EXPECT_EQ(run.output, "hello\n");
    EXPECT_FALSE(run.Succeeded());

    // execve's ENOENT reaches the parent through the report pipe as start_error.
    const ProgramRun missing = RunProgram({"/nonexistent/qvn-program"});
    EXPECT_EQ(missing.start_error, ENOENT);
    EXPECT_FALSE(missing.Succeeded());
}

TEST(ChildProcessTest, KillsAProgramThatOutlivesItsTimeLimit) {
    const auto started = std::chrono::steady_clock::now();
    // The 200 ms limit ends sleep long before its 30 s; the 10 s bound only checks that RunProgram
    // did not wait for the sleep.
    const ProgramRun run =
        RunProgram({"sleep", "30"}, {.capture_output = true, .time_limit = 200ms});
    EXPECT_TRUE(run.timed_out);
    // SIGKILL is 9, so 137.
    EXPECT_EQ(run.exit_status, 128 + SIGKILL);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

// The Host blocks its termination signals and may hold sockets and a
// notification socket; none of that may reach the programs it starts.
TEST(ChildProcessTest, ChildStartsWithoutBlockedSignalsInheritedDescriptorsOrNotifySocket) {
    // Set in this process so that Prepare has an entry to drop.
    setenv("NOTIFY_SOCKET", "/run/systemd/notify", 1);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigset_t previous;
    // Blocks SIGTERM in the calling thread, whose mask fork copies into the child.
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    const int inherited = open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
    ASSERT_GE(inherited, 0);

    // The script prints "unset" when NOTIFY_SOCKET is absent, the SigBlk mask line from /proc, and
    // whether the shell still holds the inherited descriptor's number.
    const std::string script =
        "echo ${NOTIFY_SOCKET-unset}; grep SigBlk /proc/self/status; "
        "test -e /proc/self/fd/" +
        std::to_string(inherited) + " && echo open || echo closed";
    const ProgramRun run =
        RunProgram({"sh", "-c", script}, {.capture_output = true, .time_limit = std::nullopt});

    // Process state is restored before the check, so a failed expectation leaves no blocked signal
    // or stray variable behind.
    close(inherited);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    unsetenv("NOTIFY_SOCKET");
    EXPECT_EQ(run.output, "unset\nSigBlk:\t0000000000000000\nclosed\n");
}

// The way a child closes what it inherited on kernels without close_range's
// close-on-exec flag.
TEST(ChildProcessTest, DescriptorsAreMarkedCloseOnExecOneByOne) {
    int ends[2] = {-1, -1};
    ASSERT_EQ(pipe(ends), 0);  // deliberately without O_CLOEXEC
    // The range [ends[1], ends[1] + 1) covers only the write end; the untouched read end shows
    // that the upper bound is exclusive.
    MarkDescriptorsCloseOnExec(ends[1], ends[1] + 1);
    EXPECT_EQ(fcntl(ends[0], F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_NE(fcntl(ends[1], F_GETFD) & FD_CLOEXEC, 0);
    close(ends[0]);
    close(ends[1]);
}

TEST(ChildProcessTest, DetachedProgramRunsWithItsArgumentsAndLeavesNothingToReap) {
    TestFolders folders;
    const std::string record = folders.Path("record");
    const std::string script = folders.Path("program.sh");
    // The script writes its arguments to record.part and then renames it, so the loop below never
    // reads a half-written record.
    std::ofstream(script) << "#!/bin/sh\necho \"$@\" > " << record << ".part\nmv " << record
                          << ".part " << record << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

    EXPECT_EQ(StartDetached({script, "/about"}), 0);
    // No child is left: the intermediate child was reaped inside StartDetached and the program is
    // not this process's child, so waitpid fails with ECHILD.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // Polls up to 500 × 10 ms = 5 s for the record.
    for (int attempt = 0; attempt < 500 && !std::filesystem::exists(record); ++attempt) {
        std::this_thread::sleep_for(10ms);
    }
    std::stringstream content;
    content << std::ifstream(record).rdbuf();
    EXPECT_EQ(content.str(), "/about\n");

    // A missing program's ENOENT comes from the grandchild through the report pipe.
    EXPECT_EQ(StartDetached({folders.Path("missing")}), ENOENT);
}

}  // namespace
}  // namespace qvn::host
