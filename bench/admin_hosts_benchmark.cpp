// Many Hosts from one Admin: 100 real qvn_host processes on this machine,
// each with its own runtime, data and registry folders and port. Prints the
// wall time of one `qvnctl status` over all of them, then the CPU share of
// one process that holds 100 authenticated idle connections for 10 s.
// Run through bench/admin_hosts_benchmark.sh after a build in build/.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "admin/connection/connection_testing.h"
#include "bench/many_hosts_testing.h"
#include "common/platform/platform_test_support.h"
#include "host/app/host_test_process.h"

namespace {

using qvn::admin::testing::ConsoleWorld;
using qvn::admin::testing::Event;

constexpr int kHosts = 100;
constexpr int kIdleSeconds = 10;

// Runs qvnctl status over every Host; its exit code.
int RunStatus(const std::vector<qvn::bench::BenchHost>& hosts, const std::string& data_dir) {
    std::vector<std::string> arguments = {"--data-dir", data_dir, "status"};
    for (const qvn::bench::BenchHost& host : hosts) {
        arguments.push_back("127.0.0.1:" + std::to_string(host.port));
    }
    qvn::platform::testing::HelperProcess status(QVN_BIN_DIR "/qvnctl", std::move(arguments));
    status.DiscardOutput();
    return status.Wait();
}

}  // namespace

int main() {
    unsetenv("DISPLAY");
    const std::vector<qvn::bench::BenchHost> hosts = qvn::bench::StartHosts(kHosts);
    if (hosts.empty()) {
        return 1;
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
    for (const qvn::bench::BenchHost& host : hosts) {
        connections.push_back(console.Connect(host.port, "host"));
    }
    const bool all_ready = qvn::platform::testing::Eventually(
        [&] { return console.owner.CountNow(Event::Ready) == kHosts; }, std::chrono::seconds(60));
    std::printf("%d connections authenticated: %s\n", kHosts, all_ready ? "yes" : "no");
    const double cpu_before = qvn::bench::CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = qvn::bench::CpuSeconds() - cpu_before;
    std::printf("%d idle connections for %.1f s: %.3f s CPU = %.2f %% of one core, %d ended\n",
                kHosts, wall, cpu, 100.0 * cpu / wall, console.owner.CountNow(Event::Ended));
    connections.clear();
    return all_ready ? 0 : 1;
}
