// The Admin program with 200 Hosts in its book (not part of CI): 100 real
// qvn_host processes and 100 addresses where nothing listens. Connect on all
// of them at once; prints the time until every row shows its final state,
// the main thread's longest stall meanwhile (a 5 ms timer on it measures the
// gaps between its ticks), and the program's CPU share while the 100
// connections stay idle for 10 s. Qt runs on its offscreen platform.
// Run through bench/admin_window_benchmark.sh after a build in build/.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "admin/addressbook/address_book.h"
#include "admin/app/admin_program.h"
#include "admin/settings/admin_settings.h"
#include "bench/admin_world_testing.h"
#include "bench/many_hosts_testing.h"
#include "common/platform/platform_test_support.h"
#include "host/app/host_test_process.h"

namespace {

constexpr int kHosts = 100;
constexpr int kSilentAddresses = 100;
constexpr int kIdleSeconds = 10;

// Every Host gets a loopback address of its own: the Admin refuses a second
// connection to an address it already uses.
std::string LoopbackAddress(int block, int index) {
    return "127.0." + std::to_string(block) + "." + std::to_string(index + 1);
}

}  // namespace

int main(int argc, char* argv[]) {
    unsetenv("DISPLAY");
    const std::vector<qvn::bench::BenchHost> hosts = qvn::bench::StartHosts(kHosts);
    if (hosts.empty()) {
        return 1;
    }
    std::printf("%d qvn_host processes listening\n", kHosts);

    std::vector<qvn::bench::BookHost> entries;
    for (int index = 0; index < kHosts + kSilentAddresses; ++index) {
        const bool live = index < kHosts;
        entries.push_back(
            {"host-" + std::to_string(index), LoopbackAddress(live ? 1 : 2, index % kHosts),
             live ? hosts[size_t(index)].port : qvn::host::testing::UnusedLoopbackPort()});
    }
    const qvn::bench::AdminBenchWorld world(entries);

    QApplication application(argc, argv);
    qvn::admin::AdminProgram program;
    if (program.Start() != 0) {
        return 1;
    }
    QTest::qWait(300);  // the start-up steps

    qint64 longest_stall_ms = 0;
    QElapsedTimer since_tick;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longest_stall_ms = std::max(longest_stall_ms, since_tick.restart()); });
    qvn::admin::HostGrid& grid = *program.Window().Grid();
    const auto all_final = [&] {
        for (int row = qvn::admin::kFirstHostRow; row < grid.GridRowCount(); ++row) {
            if (grid.State(row) == qvn::admin::HostState::ConnectionWait) {
                return false;
            }
        }
        return true;
    };
    const auto start = std::chrono::steady_clock::now();
    since_tick.start();
    ticker.start();
    program.Window().Action(qvn::admin::MainAction::SelectAll)->trigger();
    program.Window().Action(qvn::admin::MainAction::Connect)->trigger();
    const double connect_action_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const bool settled = QTest::qWaitFor(all_final, 120000);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ticker.stop();
    std::printf(
        "Connect on %d Hosts: the action itself %.1f ms; every row final after %.3f s "
        "(%s); %d connected; longest stall of the main thread %lld ms\n",
        kHosts + kSilentAddresses, connect_action_ms, seconds, settled ? "settled" : "NOT settled",
        program.Operations().ConnectionCount(), static_cast<long long>(longest_stall_ms));

    const double cpu_before = qvn::bench::CpuSeconds();
    const auto idle_start = std::chrono::steady_clock::now();
    QTest::qWait(kIdleSeconds * 1000);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - idle_start).count();
    const double cpu = qvn::bench::CpuSeconds() - cpu_before;
    std::printf("%d idle connections for %.1f s: %.3f s CPU = %.2f %% of one core\n",
                program.Operations().ConnectionCount(), wall, cpu, 100.0 * cpu / wall);
    return settled ? 0 : 1;
}
