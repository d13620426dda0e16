// The Admin program with 200 Hosts in its book (not part of CI): 100 real
// qvn_host processes and 100 addresses where nothing listens. Connect on all
// of them at once; prints the time until every row shows its final state,
// the main thread's longest stall meanwhile (a 5 ms timer on it measures the
// gaps between its ticks) and how much of that gap was the thread's own work
// (its CPU time) rather than waiting for a core, and the program's CPU share
// while the 100 connections stay idle for 10 s. The machine's load average
// is printed first: on a loaded machine the gaps are mostly scheduling
// delays. The Hosts run at the lowest priority, as if on other machines. Qt
// runs on its offscreen platform.
// Run through bench/admin_window_benchmark.sh after a build in build/.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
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
constexpr int kHostNiceness = 19;

// Every Host gets a loopback address of its own: the Admin refuses a second
// connection to an address it already uses.
std::string LoopbackAddress(int block, int index) {
    return "127.0." + std::to_string(block) + "." + std::to_string(index + 1);
}

double MainThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char* argv[]) {
    unsetenv("DISPLAY");
    // The Hosts stand in for remote machines: started from a thread at the
    // lowest priority (a process inherits the niceness of the thread that
    // starts it), their handshakes take the cores only when the Admin does
    // not need them.
    std::vector<qvn::bench::BenchHost> hosts;
    std::thread starter([&hosts] {
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kHostNiceness);
        hosts = qvn::bench::StartHosts(kHosts);
    });
    starter.join();
    if (hosts.empty()) {
        return 1;
    }
    std::printf("%d qvn_host processes listening at niceness %d\n", kHosts, kHostNiceness);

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

    double load[3] = {};
    if (getloadavg(load, 3) == 3) {
        std::printf("load average before Connect: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    }
    qint64 longest_stall_ms = 0;
    double longest_busy_ms = 0;  // the main thread's CPU time within one gap
    double cpu_at_tick = 0;
    QElapsedTimer since_tick;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest_stall_ms = std::max(longest_stall_ms, since_tick.restart());
        const double cpu = MainThreadCpuMs();
        longest_busy_ms = std::max(longest_busy_ms, cpu - cpu_at_tick);
        cpu_at_tick = cpu;
    });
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
    const double cpu_at_start = MainThreadCpuMs();
    cpu_at_tick = cpu_at_start;
    since_tick.start();
    ticker.start();
    program.Window().Action(qvn::admin::MainAction::SelectAll)->trigger();
    program.Window().Action(qvn::admin::MainAction::Connect)->trigger();
    const double connect_action_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double connect_action_cpu_ms = MainThreadCpuMs() - cpu_at_start;
    const bool settled = QTest::qWaitFor(all_final, 120000);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double main_cpu_ms = MainThreadCpuMs() - cpu_at_start;
    ticker.stop();
    std::printf(
        "Connect on %d Hosts: the action itself %.1f ms (%.1f ms of main-thread CPU); every row "
        "final after %.3f s (%s); %d connected\n"
        "main thread until then: %.1f ms CPU; longest gap between ticks %lld ms, of which at most "
        "%.1f ms its own work\n",
        kHosts + kSilentAddresses, connect_action_ms, connect_action_cpu_ms, seconds,
        settled ? "settled" : "NOT settled", program.Operations().ConnectionCount(), main_cpu_ms,
        static_cast<long long>(longest_stall_ms), longest_busy_ms);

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
