// The overview with 30 real Hosts (not part of CI): 30 qvn_host processes,
// each on a 1024x768 Xvfb of its own, all connected to the Admin program
// (Qt offscreen, in this process) with the overview open. Prints the Admin's
// CPU share, resident memory and octets received per second with the 30
// screens quiet and with a rectangle moving on 10 of them (drawn by a child
// process, so its work is not counted), and the delay from a change on a
// quiet Host's screen to its tile. Run through bench/overview_benchmark.sh.
#include <linux/tcp.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "admin/app/admin_program.h"
#include "admin/overview_ui/overview_window.h"
#include "bench/admin_world_testing.h"
#include "bench/many_hosts_testing.h"
#include "host/screen/test_display.h"

namespace {

// Each of the 30 Hosts gets its own Xvfb and its own loopback address.
constexpr int kHosts = 30;
// Screens 0 to 9 are animated, and the probes use screens 10 and up.
constexpr int kMoving = 10;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kPhaseSeconds = 10;
constexpr int kProbes = 10;
// Every display is filled with this colour at start, and the moving rectangle's old position is
// erased with it.
constexpr uint32_t kBackground = 0x808080;
// Colours a 16-bit stream carries exactly.
constexpr uint32_t kProbeColours[] = {0xF80000, 0x00FC00, 0x0000F8, 0xF8FC00};

struct HostOnDisplay {
    std::unique_ptr<qvn::screen::TestDisplay> display;
    std::unique_ptr<qvn::host::testing::HostTestWorld> world;
    std::unique_ptr<qvn::host::testing::HostProcess> process;
    uint16_t port = 0;
};

// Returns the number after key on the first line that starts with key, or 0 when no line does.
long ProcField(const char* file, const std::string& key) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) == 0) {
            return std::stol(line.substr(key.size()));
        }
    }
    return 0;
}

// VmRSS is given in kB, so dividing by 1024 gives MB.
double ResidentMegabytes() {
    return double(ProcField("/proc/self/status", "VmRSS:")) / 1024.0;
}

// Octets received so far on every TCP socket this process holds.
long OctetsRead() {
    long total = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // Every name in /proc/self/fd is a descriptor number. getsockopt with TCP_INFO succeeds
        // only on TCP sockets, so other descriptors, including the iterator's own, add nothing.
        const int descriptor = std::atoi(entry.path().filename().c_str());
        tcp_info info{};
        socklen_t length = sizeof info;
        if (getsockopt(descriptor, IPPROTO_TCP, TCP_INFO, &info, &length) == 0) {
            total += long(info.tcpi_bytes_received);
        }
    }
    return total;
}

// The first field of /proc/loadavg is the one-minute load average.
double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

// A rectangle moving across each of the first kMoving screens, 30 frames a
// second, in a child process; ends with SIGTERM.
pid_t StartMovingRectangles(std::vector<HostOnDisplay>& hosts) {
    // The parent gets the child's pid and returns. The child never leaves the loop, draws on its
    // copies of the display objects, and ends only on the SIGTERM sent from main.
    const pid_t child = fork();
    if (child != 0) {
        return child;
    }
    for (int frame = 0;; ++frame) {
        // x moves 8 pixels per frame and wraps within 0 to 823, so the 200-pixel rectangle stays
        // on the 1024 screen. Adding kWidth - 200 keeps previous from going negative: frame 0
        // gives (-8 + 824) % 824 = 816.
        const int x = (frame * 8) % (kWidth - 200);
        const int previous = ((frame - 1) * 8 + (kWidth - 200)) % (kWidth - 200);
        for (int index = 0; index < kMoving; ++index) {
            qvn::screen::TestDisplay& display = *hosts[size_t(index)].display;
            display.FillRectangle(previous, 200, 200, 200, kBackground);
            display.FillRectangle(x, 200, 200, 200, 0x2040C0);
        }
        // The 33 ms sleep comes after drawing, so the real rate is a little under 30 frames a
        // second.
        usleep(33000);
    }
}

struct Phase {
    double cpu_percent;
    double resident_mb;
    double kilobytes_per_second;
};

// Measures the CPU of this whole process, which includes the in-process Admin, and its TCP octets
// over the phase. qWait keeps Qt's event loop running so the Admin keeps working during the wait.
Phase Measure() {
    const double cpu_before = qvn::bench::CpuSeconds();
    const long read_before = OctetsRead();
    const auto start = std::chrono::steady_clock::now();
    QTest::qWait(kPhaseSeconds * 1000);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {100.0 * (qvn::bench::CpuSeconds() - cpu_before) / wall, ResidentMegabytes(),
            double(OctetsRead() - read_before) / wall / 1000.0};
}

void Print(const char* what, const Phase& phase) {
    std::printf("%-44s CPU %5.2f %% of one core, resident %6.1f MB, received %8.1f kB/s\n", what,
                phase.cpu_percent, phase.resident_mb, phase.kilobytes_per_second);
}

// Passes when each of the three 8-bit channels is within 8 of the wanted value, e.g. 0xF00000 is
// near 0xF80000.
bool Near(uint32_t shown, uint32_t wanted) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(int((shown >> shift) & 0xFF) - int((wanted >> shift) & 0xFF)) > 8) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::vector<HostOnDisplay> hosts(kHosts);
    for (int index = 0; index < kHosts; ++index) {
        HostOnDisplay& host = hosts[size_t(index)];
        // Start sets DISPLAY, so the Host spawned next in this iteration captures this Xvfb. The
        // display therefore has to come before Spawn.
        host.display = qvn::screen::TestDisplay::Start(kWidth, kHeight);  // sets $DISPLAY
        if (!host.display) {
            std::fprintf(stderr, "Xvfb %d did not start\n", index);
            return 1;
        }
        host.display->FillRectangle(0, 0, kWidth, kHeight, kBackground);
        host.world = std::make_unique<qvn::host::testing::HostTestWorld>(QVN_BIN_DIR);
        qvn::host::TRegistrySettings settings = host.world->LoggingSettings();
        settings.LogFile_Use = false;
        host.port = uint16_t(settings.TCPPortNumber);
        host.world->WriteSettings(settings);
        host.process = host.world->Spawn({}, host.world->Path("stderr"));
        if (!qvn::host::testing::WaitUntilListening(std::chrono::seconds(30))) {
            std::fprintf(stderr, "Host %d did not start\n", index);
            return 1;
        }
    }
    // Removed so the Admin, which runs in this process, does not inherit the last Xvfb's name.
    unsetenv("DISPLAY");
    std::printf("%d qvn_host processes on 1024x768 Xvfbs listening\n", kHosts);

    std::vector<qvn::bench::BookHost> entries;
    for (int index = 0; index < kHosts; ++index) {
        // A loopback address each: the Admin refuses a second connection to one address.
        entries.push_back({"host-" + std::to_string(index), "127.0.3." + std::to_string(index + 1),
                           hosts[size_t(index)].port});
    }
    const qvn::bench::AdminBenchWorld world(entries);

    QApplication application(argc, argv);
    qvn::admin::AdminProgram program;
    if (program.Start() != 0) {
        return 1;
    }
    QTest::qWait(300);
    program.Window().Action(qvn::admin::MainAction::SelectAll)->trigger();
    program.Window().Action(qvn::admin::MainAction::Connect)->trigger();
    // Waits up to 60 s for all 30 connections, and otherwise reports how many connected and exits
    // with 1.
    if (!QTest::qWaitFor([&] { return program.Operations().ConnectionCount() == kHosts; }, 60000)) {
        std::fprintf(stderr, "only %d Hosts connected\n", program.Operations().ConnectionCount());
        return 1;
    }
    std::printf("load average at the start: %.2f\n", LoadAverage());
    Print("30 connections, no overview:", Measure());

    program.Window().Action(qvn::admin::MainAction::Overview)->trigger();
    qvn::admin::OverviewWindow& overview = *program.Operations().Overview();
    const auto first_pictures = std::chrono::steady_clock::now();
    const bool all_shown = QTest::qWaitFor(
        [&] {
            for (size_t tile = 0; tile < size_t(kHosts); ++tile) {
                // A tile counts as showing a picture once its thumbnail has a nonzero width.
                if (overview.Thumbnail(tile).Width() == 0) {
                    return false;
                }
            }
            return true;
        },
        60000);
    std::printf(
        "every tile's first picture after %.2f s (%s)\n",
        std::chrono::duration<double>(std::chrono::steady_clock::now() - first_pictures).count(),
        all_shown ? "all 30" : "NOT all");
    QTest::qWait(2000);
    Print("overview open, 30 quiet screens:", Measure());

    const pid_t animator = StartMovingRectangles(hosts);
    QTest::qWait(1000);
    Print("overview open, 10 moving + 20 quiet screens:", Measure());

    // A change on a quiet screen, while the 10 others move, until its tile shows it.
    std::vector<double> delays;
    const int zoom = overview.Zoom();
    for (int probe = 0; probe < kProbes; ++probe) {
        // kHosts - kMoving is 20, so probes 0 to 9 use the quiet tiles 10 to 19, one each.
        const size_t tile = size_t(kMoving + probe % (kHosts - kMoving));
        const uint32_t colour = kProbeColours[probe % 4];
        // The % binds before the +, e.g. probe 3 waits 300 + 411 = 711 ms and probe 6 waits 300 +
        // 822 % 700 = 422 ms.
        QTest::qWait(300 + 137 * probe % 700);  // not in step with the tiles' second
        hosts[tile].display->FillRectangle(300, 300, 400, 300, colour);
        const auto changed = std::chrono::steady_clock::now();
        const bool shown = QTest::qWaitFor(
            [&] {
                const qvn::admin::FrameBuffer& thumbnail = overview.Thumbnail(tile);
                // Requires the thumbnail to be at the full zoom width, then samples the middle of
                // the probe rectangle (500, 450) scaled down, e.g. zoom 256 samples x = 125.
                return thumbnail.Width() == zoom &&
                       Near(
                           thumbnail.Pixel(zoom * 500 / kWidth, thumbnail.Height() * 450 / kHeight),
                           colour);
            },
            10000);
        // A probe that is never shown records 1e9 ms, so after sorting it is the longest delay.
        delays.push_back(shown ? std::chrono::duration<double, std::milli>(
                                     std::chrono::steady_clock::now() - changed)
                                     .count()
                               : 1e9);
    }
    kill(animator, SIGTERM);
    waitpid(animator, nullptr, 0);
    std::sort(delays.begin(), delays.end());
    std::printf("change to tile (%d probes): median %.0f ms, longest %.0f ms (goal under 1500)\n",
                kProbes, delays[delays.size() / 2], delays.back());
    std::printf("load average at the end: %.2f\n", LoadAverage());
    return 0;
}
