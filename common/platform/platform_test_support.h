// Test fixtures for the platform layer: a temporary folder, environment
// variables set for one test, and helper processes that are always stopped.
//
//   TemporaryFolder folder;
//   ScopedEnvironment registry("QVN_REGISTRY_DIR", folder.path());
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace qvn::platform::testing {

// Polls until the condition holds; false after the limit.
inline bool Eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class TemporaryFolder {
  public:
    TemporaryFolder() {
        std::string pattern = std::filesystem::temp_directory_path() / "qvn-platform-XXXXXX";
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_value_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        if (old_value_) {
            setenv(name_, old_value_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_value_;
};

// A helper program in a process of its own, killed when dropped if it still
// runs. Its standard output is read through ReadLine().
class HelperProcess {
  public:
#ifdef QVN_PLATFORM_TEST_HELPER
    // The platform layer's helper, which its tests name at build time.
    explicit HelperProcess(std::vector<std::string> arguments)
        : HelperProcess(QVN_PLATFORM_TEST_HELPER, std::move(arguments)) {}
#endif
    HelperProcess(std::string program, std::vector<std::string> arguments) {
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0) {
            return;
        }
        arguments.insert(arguments.begin(), std::move(program));
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(pipe_ends[1]);
        output_ = pipe_ends[0];
    }
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;
    ~HelperProcess() {
        Kill();
        if (output_ >= 0) {
            close(output_);
        }
    }

    bool started() const {
        return pid_ > 0;
    }

    // One line of the helper's output, without its end.
    std::string ReadLine() {
        std::string line;
        char c;
        while (read(output_, &c, 1) == 1 && c != '\n') {
            line.push_back(c);
        }
        return line;
    }

    // Reads and drops the helper's output until it closes its end.
    void DiscardOutput() {
        char buffer[4096];
        while (read(output_, buffer, sizeof buffer) > 0) {
        }
    }

    // The exit code; -1 when it ended by a signal.
    int Wait() {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) {
            return -1;
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void Kill() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Wait();
        }
    }

  private:
    pid_t pid_ = -1;
    int output_ = -1;
};

}  // namespace qvn::platform::testing
