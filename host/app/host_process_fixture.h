// Test fixture for end-to-end tests of qvn_host: the real program in a
// temporary world (registry, data and runtime folders, a power-command
// recorder, no display), driven by a test console over TCP on a port of its
// own, by posted window messages and by signals.
//
//   TEST_F(HostProcessTest, X) { auto host = StartHost(); ...; EXPECT_EQ(host->WaitForExit(), 0); }
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/platform/class_window.h"
#include "host/connection/host_window_messages.h"
#include "host/connection/test_console.h"
#include "host/settings/registry_settings.h"
#include "host/settings/test_folders.h"

extern char** environ;

namespace qvn::host {

using testing::TestConsole;
using Clock = std::chrono::steady_clock;

inline std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// Polls until the condition holds; false after the limit.
inline bool Eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A TCP port nobody listens on now.
inline uint16_t FreePort() {
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    close(probe);
    return ntohs(address.sin_port);
}

// One qvn_host process, with the arguments after the program name and its
// standard error in a file, in the test's environment; killed when dropped
// if it still runs.
class HostProcess {
  public:
    HostProcess(const std::string& stderr_path, std::vector<std::string> arguments) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        arguments.insert(arguments.begin(), QVN_BIN_DIR "/qvn_host");
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~HostProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    // The exit code once the process has ended within the limit; -1 when it
    // still runs or ended by a signal.
    int WaitForExit(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        int status = 0;
        const bool ended =
            Eventually([&] { return pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
        if (!ended) {
            return -1;
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void Signal(int signal_number) const {
        if (pid_ > 0) {
            kill(pid_, signal_number);
        }
    }

  private:
    pid_t pid_ = -1;
};

class HostProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(folders_.Path("logs"));
        setenv("QVN_CRYPTO_LIBRARY", QVN_BIN_DIR "/libqvn_crypto.so", 1);
        unsetenv("DISPLAY");
        // The recorder keeps the log as it stood when the command ran.
        const std::string recorder = folders_.Path("power-recorder");
        std::ofstream(recorder) << "#!/bin/sh\ncp '" << LogPath() << "' '"
                                << folders_.Path("log-at-command") << "'\necho \"$@\" >> '"
                                << folders_.Path("power.calls") << "'\n";
        std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
        setenv("QVN_POWER_COMMAND", recorder.c_str(), 1);
        settings_.LogFile_Use = true;
        settings_.LogFile_path = folders_.Path("logs");
        settings_.TCPPortNumber = FreePort();
    }
    void TearDown() override {
        unsetenv("QVN_CRYPTO_LIBRARY");
        unsetenv("QVN_POWER_COMMAND");
    }

    // Writes the settings into the hive the Host reads, then starts it.
    std::unique_ptr<HostProcess> StartHost(bool wait_until_listening = true,
                                           const std::vector<std::string>& arguments = {}) {
        EXPECT_EQ(WriteRegistrySettings(platform::RegistryHive::LocalMachine, settings_), 0);
        auto host = std::make_unique<HostProcess>(StderrPath(++started_), arguments);
        if (wait_until_listening) {
            // The handler window appears after the port is bound.
            EXPECT_TRUE(
                Eventually([] { return platform::FindWindowByClass(kHandlerWindowClass); }));
        }
        return host;
    }

    std::unique_ptr<TestConsole> Connect() {
        auto console = TestConsole::Connect(uint16_t(settings_.TCPPortNumber));
        EXPECT_NE(console, nullptr);
        return console;
    }

    std::string LogPath() const { return folders_.Path("logs") + "/qvn-host.log"; }
    std::string Log() const { return ReadFile(LogPath()); }
    // The log's lines without their time stamps and line ends.
    std::vector<std::string> LogTexts() const {
        std::vector<std::string> texts;
        std::istringstream log(Log());
        for (std::string line; std::getline(log, line);) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            const size_t stamp_end = line.find("> ");
            texts.push_back(stamp_end == std::string::npos ? line : line.substr(stamp_end + 2));
        }
        return texts;
    }
    bool LogShows(const std::string& text) {
        return Eventually([&] { return Log().find(text) != std::string::npos; });
    }
    std::string StderrPath(int instance) const {
        return folders_.Path("stderr-" + std::to_string(instance));
    }

    TestFolders folders_;
    TRegistrySettings settings_;
    int started_ = 0;
};

}  // namespace qvn::host
