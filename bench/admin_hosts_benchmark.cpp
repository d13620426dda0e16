// Many Hosts from one Admin: 100 real qvn_host processes on this machine,
// each with its own runtime, data and registry folders and port. Prints the
// wall time of one `qvnctl status` over all of them, then the CPU share of
// one process that holds 100 authenticated idle connections for 10 s.
// Run through bench/admin_hosts_benchmark.sh after a build in build/.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "admin/connection/connection_testing.h"
#include "host/app/host_test_process.h"

namespace {

using qvn::admin::testing::ConsoleWorld;
using qvn::admin::testing::Event;
using qvn::host::testing::HostProcess;
using qvn::host::testing::HostTestWorld;

constexpr int kHosts = 100;
constexpr int kIdleSeconds = 10;

struct Host {
    std::unique_ptr<HostTestWorld> world;
    std::unique_ptr<HostProcess> process;
    uint16_t port = 0;
};

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs qvnctl status over every Host; its exit code.
int RunStatus(const std::vector<Host>& hosts, const std::string& data_dir) {
    std::vector<std::string> arguments = {QVN_BIN_DIR "/qvnctl", "--data-dir", data_dir, "status"};
    for (const Host& host : hosts) {
        arguments.push_back("127.0.0.1:" + std::to_string(host.port));
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 01, 0);
    pid_t pid = -1;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main() {
    unsetenv("DISPLAY");
    std::vector<Host> hosts;
    for (int index = 0; index < kHosts; ++index) {
        Host host;
        host.world = std::make_unique<HostTestWorld>(QVN_BIN_DIR);
        qvn::host::TRegistrySettings settings = host.world->LoggingSettings();
        settings.LogFile_Use = false;
        host.port = uint16_t(settings.TCPPortNumber);
        if (host.world->WriteSettings(settings) != 0) {
            std::fprintf(stderr, "cannot write the settings of Host %d\n", index);
            return 1;
        }
        host.process = host.world->Spawn({}, host.world->Path("stderr"));
        if (!qvn::host::testing::WaitUntilListening(std::chrono::seconds(30))) {
            std::fprintf(stderr, "Host %d did not start\n", index);
            return 1;
        }
        hosts.push_back(std::move(host));
    }
    std::printf("%d qvn_host processes listening\n", kHosts);

    qvn::platform::testing::TemporaryFolder admin_data;
    for (int round = 0; round < 3; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const int exit_code = RunStatus(hosts, admin_data.path());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("qvnctl status of %d Hosts: %.3f s wall (exit %d)\n", kHosts, seconds,
                    exit_code);
    }

    qvn::platform::testing::ScopedEnvironment library("QVN_CRYPTO_LIBRARY",
                                                      QVN_BIN_DIR "/libqvn_crypto.so");
    ConsoleWorld console;
    std::vector<std::unique_ptr<qvn::admin::TClientHandler_RX_Thrd>> connections;
    for (const Host& host : hosts) {
        connections.push_back(console.Connect(host.port, "host"));
    }
    const bool all_ready = qvn::platform::testing::Eventually(
        [&] { return console.owner.CountNow(Event::Ready) == kHosts; }, std::chrono::seconds(60));
    std::printf("%d connections authenticated: %s\n", kHosts, all_ready ? "yes" : "no");
    const double cpu_before = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpu_before;
    std::printf("%d idle connections for %.1f s: %.3f s CPU = %.2f %% of one core, %d ended\n",
                kHosts, wall, cpu, 100.0 * cpu / wall, console.owner.CountNow(Event::Ended));
    connections.clear();
    return all_ready ? 0 : 1;
}
