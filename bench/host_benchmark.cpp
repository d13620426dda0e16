// Load on a real qvn_host: many idle authenticated consoles held open, a
// burst of connection attempts, and the Host's descriptors and memory once
// the consoles have gone. The Host runs from build/bin in a temporary world
// (registry, data and runtime folders, no display, power commands disabled).
// Run through bench/host_benchmark.sh.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "common/platform/class_window.h"
#include "common/platform/program_folder.h"
#include "host/connection/host_window_messages.h"
#include "host/connection/test_console.h"
#include "host/settings/registry_settings.h"

// The Host is spawned with this environment, so it inherits the QVN_ variables set in the
// constructor and runs with DISPLAY removed.
extern char** environ;

namespace qvn::host {
namespace {

using testing::TestConsole;
using Clock = std::chrono::steady_clock;

// Both sides use this port: the Host reads it from the registry settings written in the
// constructor, and every TestConsole connects to it.
constexpr uint16_t kPort = 52790;

// The Host process and what /proc tells about it.
class BenchmarkHost {
  public:
    // The order matters: the environment, the descriptor limit and the registry settings are all
    // set before posix_spawn, because the child only sees what exists when it starts.
    BenchmarkHost() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvn-bench-XXXXXX");
        // mkdtemp replaces the XXXXXX inside pattern's own buffer, so on success pattern holds the
        // name of the folder it created.
        root_ = mkdtemp(pattern.data()) ? pattern : std::string();
        for (const char* name : {"registry", "data", "runtime", "logs"}) {
            std::filesystem::create_directory(root_ / name);
        }
        // setenv changes this process's environment, so these values reach both the spawned Host
        // and the consoles that run in this process.
        setenv("QVN_REGISTRY_DIR", (root_ / "registry").c_str(), 1);
        setenv("QVN_DATA_DIR", (root_ / "data").c_str(), 1);
        setenv("QVN_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
        setenv("QVN_POWER_COMMAND", "/bin/true", 1);
        // The consoles digest their challenges with the library the Host uses.
        const std::string bin = platform::ProgramFolder() + "/../bin";
        setenv("QVN_CRYPTO_LIBRARY", (bin + "/libqvn_crypto.so").c_str(), 1);
        unsetenv("DISPLAY");
        // A thousand consoles on each side need more descriptors than the
        // usual soft limit; the Host inherits the raised one.
        rlimit files{};
        getrlimit(RLIMIT_NOFILE, &files);
        // Raises the soft limit to the hard limit, the highest value an unprivileged process may
        // set.
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);

        TRegistrySettings settings;
        settings.LogFile_Use = true;
        settings.LogFile_path = root_ / "logs";
        settings.TCPPortNumber = kPort;
        WriteRegistrySettings(platform::RegistryHive::LocalMachine, settings);

        std::string program = bin + "/qvn_host";
        char* argv[] = {program.data(), nullptr};
        // On a spawn failure pid_ stays -1, so Running() is false and the destructor neither posts
        // a quit message nor waits.
        if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
            pid_ = -1;
            return;
        }
        // Polls for the Host's handler window every 20 ms for up to 10 s. Running() still reports
        // true after a timeout, because it only tells whether the spawn succeeded.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!platform::FindWindowByClass(kHandlerWindowClass) && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~BenchmarkHost() {
        if (pid_ > 0) {
            // Asks the Host to quit through its window message, then blocks in waitpid until it
            // has exited.
            platform::PostMessageToClass(kHandlerWindowClass, WM_HOST_QUIT, 0, 0);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(root_, ignored);
    }
    bool Running() const { return pid_ > 0; }

    // User and system CPU time of the Host so far, in seconds.
    double CpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        // The command name in parentheses may contain spaces, so parsing starts after the last
        // ')'. The +2 skips ") ", which leaves field 3 (the state) first and explains why index
        // starts at 3.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        long long user = 0;
        long long system = 0;
        for (int index = 3; fields >> field; ++index) {
            // Fields 14 and 15 are utime and stime, counted in clock ticks.
            if (index == 14) {
                user = std::stoll(field);
            } else if (index == 15) {
                system = std::stoll(field);
                break;
            }
        }
        // Converts ticks to seconds, e.g. 250 ticks at 100 ticks per second give 2.5 s.
        return double(user + system) / double(sysconf(_SC_CLK_TCK));
    }
    // Each entry in /proc/<pid>/fd is one descriptor the Host has open.
    long OpenDescriptors() const {
        long count = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd")) {
            ++count;
        }
        return count;
    }
    long ResidentKilobytes() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);) {
            // rfind with position 0 is a prefix test. stol skips the spaces after the colon and
            // stops before " kB".
            if (line.rfind("VmRSS:", 0) == 0) {
                return std::stol(line.substr(6));
            }
        }
        return 0;
    }
    // Waits until the Host holds no more descriptors than `baseline`.
    double SecondsUntilDescriptorsAre(long baseline) const {
        const auto start = Clock::now();
        // Checks every 50 ms and gives up after 30 s, so a return value near 30 means the baseline
        // was not reached.
        while (OpenDescriptors() > baseline && Clock::now() - start < std::chrono::seconds(30)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

  private:
    std::filesystem::path root_;
    pid_t pid_ = -1;
};

// Answers the Host's Pings on every console for the given time.
void HoldConsoles(std::vector<std::unique_ptr<TestConsole>>& consoles,
                  std::chrono::seconds duration) {
    // Holds one pollfd per console in the same order, so watch[index] belongs to consoles[index].
    std::vector<pollfd> watch;
    for (const auto& console : consoles) {
        watch.push_back({console->Socket(), POLLIN, 0});
    }
    const auto end = Clock::now() + duration;
    while (Clock::now() < end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        // A timeout or error goes back to the clock check, which ends the loop once the duration
        // has passed.
        if (poll(watch.data(), watch.size(), int(left.count())) <= 0) {
            continue;
        }
        for (size_t index = 0; index < watch.size(); ++index) {
            // Only consoles that poll marked are read, each for one control frame within 1 s. Any
            // frame other than a Ping is read and dropped.
            if (watch[index].revents != 0 &&
                consoles[index]->ReceiveControlFrame(1000) == protocol::ControlFrame::Ping) {
                consoles[index]->SendControlFrame(protocol::ControlFrame::Pong);
            }
        }
    }
}

// Starts a Host, runs the measurement against it, then records how the
// Host's descriptors and memory compare with those before the consoles came.
void MeasureWithHost(benchmark::State& state,
                     const std::function<void(const BenchmarkHost&)>& measure) {
    BenchmarkHost host;
    if (!host.Running()) {
        state.SkipWithError("qvn_host did not start");
        return;
    }
    // The baseline is taken before measure runs. The consoles it creates are destroyed inside it,
    // so the later readings show what the Host keeps after they leave.
    const long descriptors = host.OpenDescriptors();
    const long kilobytes = host.ResidentKilobytes();
    measure(host);
    state.counters["fds_baseline"] = double(descriptors);
    state.counters["rss_kb_baseline"] = double(kilobytes);
    // Runs before fds_after, so fds_after is read once the count is back at the baseline or after
    // 30 s.
    state.counters["seconds_to_baseline_fds"] = host.SecondsUntilDescriptorsAre(descriptors);
    state.counters["fds_after"] = double(host.OpenDescriptors());
    state.counters["rss_kb_after"] = double(host.ResidentKilobytes());
}

void BM_IdleAuthenticatedConsoles(benchmark::State& state) {
    MeasureWithHost(state, [&](const BenchmarkHost& host) {
        const auto held_for = std::chrono::seconds(30);
        for (auto _ : state) {
            std::vector<std::unique_ptr<TestConsole>> consoles;
            for (int64_t index = 0; index < state.range(0); ++index) {
                auto console = TestConsole::Connect(kPort);
                // One failed connection or authentication skips the whole benchmark. The return
                // leaves the lambda, and the consoles admitted so far are closed.
                if (!console || console->Authenticate() != TestConsole::Outcome::Welcomed) {
                    state.SkipWithError("a console was not admitted");
                    return;
                }
                consoles.push_back(std::move(console));
            }
            // Read while every console is connected and authenticated, before they are held idle.
            state.counters["fds_with_consoles"] = double(host.OpenDescriptors());
            state.counters["rss_kb_with_consoles"] = double(host.ResidentKilobytes());
            const double cpu_before = host.CpuSeconds();
            HoldConsoles(consoles, held_for);
            const double cpu_seconds = host.CpuSeconds() - cpu_before;
            // Reports a share of one core, e.g. 0.6 s of CPU over 30 s gives 2%.
            state.counters["host_cpu_percent_of_one_core"] = 100.0 * cpu_seconds / held_for.count();
        }
    });
}
BENCHMARK(BM_IdleAuthenticatedConsoles)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ConnectionBurst(benchmark::State& state) {
    MeasureWithHost(state, [&](const BenchmarkHost&) {
        for (auto _ : state) {
            std::vector<std::unique_ptr<TestConsole>> consoles;
            for (int64_t index = 0; index < state.range(0); ++index) {
                // A failed connection is dropped without sending a Hello, but it still counts in
                // attempts.
                if (auto console = TestConsole::Connect(kPort)) {
                    console->SendHello();
                    consoles.push_back(std::move(console));
                }
            }
            int challenged = 0;
            for (const auto& console : consoles) {
                // Each console reads one event. challenged adds the comparison as 0 or 1, so it
                // counts only consoles whose first message was a Challenge.
                const protocol::ReadEvent event = console->Receive();
                challenged += event.status == protocol::ReadStatus::MessageReceived &&
                              event.message.header.type == protocol::kTypeChallenge;
            }
            state.counters["attempts"] = double(state.range(0));
            state.counters["challenged"] = challenged;
        }
    });
}
// UseRealTime reports wall time, since the burst mostly waits on the Host rather than using this
// thread's CPU.
BENCHMARK(BM_ConnectionBurst)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace qvn::host
