// For tests and benchmarks that start the real qvn_host: a temporary world
// (registry, data, runtime and log folders, the crypto library, a recorder in
// place of the power commands) and the Host process in it, killed and reaped
// when dropped. No test framework is needed.
//
//   HostTestWorld world(QVN_BIN_DIR);  world.WriteSettings(world.LoggingSettings());
//   auto host = world.Spawn({}, world.Path("stderr"));  // then WaitUntilListening()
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

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/platform/class_window.h"
#include "common/platform/platform_test_support.h"
#include "common/platform/unique_descriptor.h"
#include "host/connection/host_window_messages.h"
#include "host/settings/registry_settings.h"
#include "host/settings/test_folders.h"

extern char** environ;

namespace qvn::host::testing {

inline std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

using platform::testing::Eventually;

// A loopback TCP port that nobody listens on now. It is drawn below the
// kernel's ephemeral range: a port that bind(0) hands out can be taken as the
// local end of any outgoing connection (tests running in parallel make many)
// between this probe and the Host's own bind.
inline uint16_t UnusedLoopbackPort() {
    int ephemeral_floor = 32768;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> ephemeral_floor;
    const int lowest = 10000;
    const int highest = std::max(lowest + 1000, ephemeral_floor) - 1;
    thread_local std::mt19937 chooser{std::random_device{}()};
    std::uniform_int_distribution<int> pick(lowest, highest);
    for (;;) {
        const uint16_t port = uint16_t(pick(chooser));
        platform::UniqueDescriptor probe(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (bind(probe.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            return port;
        }
    }
}

// User and system CPU seconds of a process so far, from /proc.
inline double CpuSecondsOf(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string field;
    double ticks = 0;
    for (int index = 1; index <= 15 && stat >> field; ++index) {
        if (index >= 14) {
            ticks += std::stod(field);
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// True once a Host's handler window answers (it appears after the bind).
inline bool WaitUntilListening(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return Eventually([] { return platform::FindWindowByClass(kHandlerWindowClass); }, limit);
}

// One process of `program` with the arguments after the program name and
// its standard error in a file, in the caller's environment; killed and
// reaped when dropped if it still runs.
class HostProcess {
  public:
    HostProcess(std::string program, const std::string& stderr_path,
                std::vector<std::string> arguments) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        arguments.insert(arguments.begin(), std::move(program));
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

    // The process id; -1 once reaped or when it could not start.
    pid_t Process() const { return pid_; }

  private:
    pid_t pid_ = -1;
};

// The temporary world of a Host: TestFolders for registry, data and runtime,
// a log folder "logs", qvn_host and the crypto library from `bin_dir`, and
// $QVN_POWER_COMMAND set to a recorder that appends its arguments to
// "power.calls" and keeps the log as it stood then in "log-at-command".
// $DISPLAY is left as the caller set it.
class HostTestWorld {
  public:
    explicit HostTestWorld(const std::string& bin_dir) : bin_dir_(bin_dir) {
        std::filesystem::create_directory(folders_.Path("logs"));
        setenv("QVN_CRYPTO_LIBRARY", (bin_dir_ + "/libqvn_crypto.so").c_str(), 1);
        const std::string recorder = folders_.Path("power-recorder");
        std::ofstream(recorder) << "#!/bin/sh\ncp '" << LogPath() << "' '"
                                << folders_.Path("log-at-command") << "'\necho \"$@\" >> '"
                                << folders_.Path("power.calls") << "'\n";
        std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
        setenv("QVN_POWER_COMMAND", recorder.c_str(), 1);
    }
    ~HostTestWorld() {
        unsetenv("QVN_CRYPTO_LIBRARY");
        unsetenv("QVN_POWER_COMMAND");
    }
    HostTestWorld(const HostTestWorld&) = delete;
    HostTestWorld& operator=(const HostTestWorld&) = delete;

    const TestFolders& Folders() const { return folders_; }
    std::string Path(const std::string& name) const { return folders_.Path(name); }
    std::string LogPath() const { return folders_.Path("logs/qvn-host.log"); }

    // Default settings with the log in the log folder and an unused port.
    TRegistrySettings LoggingSettings() const {
        TRegistrySettings settings;
        settings.LogFile_Use = true;
        settings.LogFile_path = folders_.Path("logs");
        settings.TCPPortNumber = UnusedLoopbackPort();
        return settings;
    }

    // Writes the settings into the hive the Host reads; 0 or an errno.
    int WriteSettings(const TRegistrySettings& settings) const {
        return WriteRegistrySettings(platform::RegistryHive::LocalMachine, settings);
    }

    // Starts qvn_host with the arguments after the program name.
    std::unique_ptr<HostProcess> Spawn(const std::vector<std::string>& arguments,
                                       const std::string& stderr_path) const {
        return std::make_unique<HostProcess>(bin_dir_ + "/qvn_host", stderr_path, arguments);
    }

  private:
    std::string bin_dir_;
    TestFolders folders_;
};

}  // namespace qvn::host::testing
