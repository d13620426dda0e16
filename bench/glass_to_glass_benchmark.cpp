// Glass to glass (not part of CI): the delay from a change on a Host's X
// server to the same change on the X server where the Admin's window shows
// it. The Host's screen is a 1920 x 1080 Xvfb, the Admin's a larger one; a
// 200 x 200 rectangle of noise (every pixel its own colour) moves at 30
// frames per second on the Host's. Ours: the real qvn_host and the real
// qvn_admin, its screen window opened and set to 32 bits by real X input.
// The reference, afterwards on the same two displays: TigerVNC's x0vncserver
// and vncviewer (full colour, lossless). Measured per pair: the delay until
// the Admin's screen shows a frame whole (median and 95th percentile; the
// medians of the first and the last 100 frames, which part when a backlog
// grows), the frames never shown whole before the next one covered them, and
// the viewer's CPU while the rectangle moves. Prints one table. Run through
// bench/glass_to_glass_benchmark.sh.
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "admin/remote_screen_ui/testing/xdotool_testing.h"
#include "bench/admin_world_testing.h"
#include "bench/comparison_table.h"
#include "common/platform/platform_test_support.h"
#include "host/app/screen_test_world.h"
#include "host/screen/test_display.h"

namespace qvn::bench {
namespace {

using Clock = std::chrono::steady_clock;
using platform::testing::Eventually;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kAdminWidth = 2048;
constexpr int kAdminHeight = 1280;
constexpr int kSize = 200;
constexpr int kFrames = 300;
constexpr int kEdgeFrames = 100;
constexpr int kMarkerSize = 16;
constexpr uint32_t kBackground = 0x3A6EA5;
constexpr char kHostName[] = "glass";

// The reference programs themselves (Debian's x0vncserver is a Perl wrapper
// whose CPU would read 0).
constexpr const char* kPeerServer = "/usr/bin/X0tigervnc";
constexpr const char* kPeerViewer = "/usr/bin/xtigervncviewer";

std::vector<uint32_t> NoiseOf(uint32_t seed, int count) {
    std::mt19937 generator(seed);
    std::vector<uint32_t> pixels(static_cast<size_t>(count));
    for (uint32_t& pixel : pixels) {
        pixel = generator() & 0xFFFFFF;
    }
    return pixels;
}

std::vector<uint32_t> ReadArea(screen::TestDisplay& display, int x, int y, int width, int height) {
    xcb_connection_t* connection = display.Connection();
    screen::XReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, display.Root(),
                      static_cast<int16_t>(x), static_cast<int16_t>(y),
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u),
        nullptr));
    std::vector<uint32_t> pixels;
    if (!image) {
        return pixels;
    }
    const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image.get()));
    pixels.assign(data, data + static_cast<size_t>(width) * static_cast<size_t>(height));
    for (uint32_t& pixel : pixels) {
        pixel &= 0xFFFFFF;
    }
    return pixels;
}

struct Point {
    int x = 0;
    int y = 0;
};

// Where the viewer shows the Host's pixel (0, 0): the marker drawn there is
// looked for on the whole Admin screen.
std::optional<Point> FindPicture(screen::TestDisplay& host, screen::TestDisplay& admin) {
    const std::vector<uint32_t> marker = NoiseOf(7, kMarkerSize * kMarkerSize);
    host.PutPixels(0, 0, kMarkerSize, kMarkerSize, marker);
    std::optional<Point> found;
    Eventually(
        [&] {
            const std::vector<uint32_t> screen = admin.ReadScreen();
            for (int y = 0; y + kMarkerSize <= kAdminHeight && !found; ++y) {
                for (int x = 0; x + kMarkerSize <= kAdminWidth && !found; ++x) {
                    bool equal = true;
                    for (int row = 0; row < kMarkerSize && equal; ++row) {
                        equal = std::equal(
                            marker.begin() + row * kMarkerSize,
                            marker.begin() + (row + 1) * kMarkerSize,
                            screen.begin() + static_cast<ptrdiff_t>(y + row) * kAdminWidth + x);
                    }
                    if (equal) {
                        found = Point{x, y};
                    }
                }
            }
            return found.has_value();
        },
        std::chrono::seconds(20));
    return found;
}

// One frame of the rectangle: where it is and where it was, its noise, when
// the Host's X server had drawn it and when the Admin's screen showed it
// whole. Listed before it is drawn, so that a viewer that shows it at once is
// not missed.
struct MovingFrame {
    Point at;
    Point before;
    std::vector<uint32_t> noise;
    Clock::time_point drawn;
    std::optional<Clock::time_point> seen;
};

// Where the rectangle is in frame `index`: to and fro across the screen, 12
// pixels a frame, and down in steps of 4 pixels that start again every 60
// frames.
Point PositionOf(int index) {
    const int travel = kWidth - kSize;
    const int covered = (12 * (index + 1)) % (2 * travel);
    return {covered <= travel ? covered : 2 * travel - covered,
            300 + (std::max(index, 0) % 60) * 4};
}

bool Inside(Point corner, int x, int y) {
    return x >= corner.x && x < corner.x + kSize && y >= corner.y && y < corner.y + kSize;
}

// Whether the Admin's screen shows the frame whole: every pixel of the
// rectangle, and the background wherever it was before and is no more.
bool AdminShows(screen::TestDisplay& admin, Point origin, const MovingFrame& frame) {
    const int left = std::min(frame.at.x, frame.before.x);
    const int top = std::min(frame.at.y, frame.before.y);
    const int width = std::max(frame.at.x, frame.before.x) + kSize - left;
    const int height = std::max(frame.at.y, frame.before.y) + kSize - top;
    const std::vector<uint32_t> area =
        ReadArea(admin, origin.x + left, origin.y + top, width, height);
    if (area.empty()) {
        return false;
    }
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            const uint32_t shown = area[size_t(y - top) * size_t(width) + size_t(x - left)];
            if (Inside(frame.at, x, y)) {
                const size_t pixel = size_t(y - frame.at.y) * kSize + size_t(x - frame.at.x);
                if (shown != frame.noise[pixel]) {
                    return false;
                }
            } else if (Inside(frame.before, x, y) && shown != kBackground) {
                return false;
            }
        }
    }
    return true;
}

struct Figures {
    double median_ms = NAN;
    double p95_ms = NAN;
    double first_median_ms = NAN;
    double last_median_ms = NAN;
    int missed = 0;
    double viewer_cpu = NAN;
};

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return NAN;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

// Moves the rectangle on the Host's screen while a thread watches the
// Admin's screen for the newest frame not shown yet.
Figures MeasureMoving(screen::TestDisplay& host, screen::TestDisplay& admin, Point origin,
                      pid_t viewer) {
    std::mutex guard;  // how many frames are listed
    std::vector<MovingFrame> frames;
    frames.reserve(kFrames);
    size_t listed = 0;
    std::atomic<bool> moving{true};
    std::thread watcher([&] {
        size_t next = 0;  // frames before it were shown or covered
        while (moving) {
            size_t count;
            {
                std::lock_guard<std::mutex> lock(guard);
                count = listed;
            }
            for (size_t index = count; index-- > next;) {
                if (AdminShows(admin, origin, frames[index])) {
                    frames[index].seen = Clock::now();
                    next = index + 1;
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const double cpu_before = host::testing::CpuSecondsOf(viewer);
    const Clock::time_point start = Clock::now();
    Clock::time_point deadline = start;
    for (int index = 0; index < kFrames; ++index) {
        frames.push_back({PositionOf(index),
                          PositionOf(index - 1),
                          NoiseOf(uint32_t(index + 1), kSize * kSize),
                          {},
                          {}});
        {
            std::lock_guard<std::mutex> lock(guard);
            ++listed;
        }
        const MovingFrame& frame = frames.back();
        host.FillRectangle(frame.before.x, frame.before.y, kSize, kSize, kBackground);
        host.PutPixels(frame.at.x, frame.at.y, kSize, kSize, frame.noise);
        frames.back().drawn = Clock::now();
        deadline += std::chrono::microseconds(33333);
        std::this_thread::sleep_until(deadline);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    moving = false;
    watcher.join();
    Figures figures;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.viewer_cpu = 100 * (host::testing::CpuSecondsOf(viewer) - cpu_before) / seconds;
    std::vector<double> all, first, last;
    for (int index = 0; index < kFrames; ++index) {
        const MovingFrame& frame = frames[size_t(index)];
        if (!frame.seen) {
            ++figures.missed;
            continue;
        }
        const double delay = std::max(0.0, Milliseconds(*frame.seen - frame.drawn));
        all.push_back(delay);
        if (index < kEdgeFrames) {
            first.push_back(delay);
        } else if (index >= kFrames - kEdgeFrames) {
            last.push_back(delay);
        }
    }
    figures.median_ms = Percentile(all, 0.5);
    figures.p95_ms = Percentile(all, 0.95);
    figures.first_median_ms = Percentile(first, 0.5);
    figures.last_median_ms = Percentile(last, 0.5);
    return figures;
}

// Finds the picture, lets the viewer settle and measures.
std::optional<Figures> MeasureViewer(screen::TestDisplay& host, screen::TestDisplay& admin,
                                     pid_t viewer) {
    const std::optional<Point> origin = FindPicture(host, admin);
    if (!origin) {
        fprintf(stderr, "glass_to_glass: the Admin's screen never showed the Host's picture\n");
        return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return MeasureMoving(host, admin, *origin, viewer);
}

std::optional<Figures> MeasureOurs(screen::TestDisplay& host_display,
                                   screen::TestDisplay& admin_display) {
    host_display.FillRectangle(0, 0, kWidth, kHeight, kBackground);
    setenv("DISPLAY", host_display.Name().c_str(), 1);
    host::testing::ScreenTestHost host(QVN_BIN_DIR, 0);
    setenv("DISPLAY", admin_display.Name().c_str(), 1);
    if (!host.Listening()) {
        fprintf(stderr, "glass_to_glass: qvn_host did not start\n");
        return std::nullopt;
    }
    AdminBenchWorld world({{kHostName, "127.0.0.1", host.Port()}});
    unsetenv("QT_QPA_PLATFORM");  // the program shows its windows on the Admin's display
    // As a user would: the Host's window from the grid, then Ctrl+F12 >
    // Color Depth > 32 bit.
    host::testing::HostProcess admin(QVN_BIN_DIR "/qvn_admin", "/dev/null", {});
    if (admin.Process() <= 0 ||
        admin::testing::OpenScreenWindowWithKeys(admin_display.Name(), kHostName).empty() ||
        !admin::testing::ChooseFromScreenMenu(admin_display.Name(),
                                              "Down Down Down Down Right Up Return")) {
        fprintf(stderr, "glass_to_glass: qvn_admin did not open the Host's window\n");
        return std::nullopt;
    }
    return MeasureViewer(host_display, admin_display, admin.Process());
}

std::optional<Figures> MeasureReference(screen::TestDisplay& host_display,
                                        screen::TestDisplay& admin_display) {
    host_display.FillRectangle(0, 0, kWidth, kHeight, kBackground);
    const std::string port = std::to_string(host::testing::UnusedLoopbackPort());
    host::testing::HostProcess server(kPeerServer, "/dev/null",
                                      {"-display", host_display.Name(), "-rfbport", port,
                                       "-localhost", "-SecurityTypes", "None"});
    setenv("DISPLAY", admin_display.Name().c_str(), 1);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    host::testing::HostProcess viewer(kPeerViewer, "/dev/null",
                                      {"-SecurityTypes", "None", "-FullColor", "-NoJPEG",
                                       "-AlertOnFatalError=0", "127.0.0.1::" + port});
    if (server.Process() <= 0 || viewer.Process() <= 0) {
        return std::nullopt;
    }
    return MeasureViewer(host_display, admin_display, viewer.Process());
}

void PrintTable(const std::optional<Figures>& ours, const std::optional<Figures>& theirs) {
    const Figures none;
    const Figures& a = ours ? *ours : none;
    const Figures& b = theirs ? *theirs : none;
    PrintComparison(
        "qvn_host + qvn_admin", "x0vncserver + vncviewer",
        {
            {"glass to glass, median (ms)", a.median_ms, b.median_ms, 1},
            {"glass to glass, 95th percentile (ms)", a.p95_ms, b.p95_ms, 1},
            {"median of the first 100 frames (ms)", a.first_median_ms, b.first_median_ms, 1},
            {"median of the last 100 frames (ms)", a.last_median_ms, b.last_median_ms, 1},
            {"frames never shown whole (of 300)", double(a.missed), double(b.missed), 0},
            {"viewer CPU while moving (% of one core)", a.viewer_cpu, b.viewer_cpu, 1},
        });
}

}  // namespace
}  // namespace qvn::bench

int main() {
    using namespace qvn::bench;
    auto host_display = qvn::screen::TestDisplay::Start(kWidth, kHeight);
    auto admin_display = qvn::screen::TestDisplay::Start(kAdminWidth, kAdminHeight);
    if (!host_display || !admin_display) {
        fprintf(stderr, "glass_to_glass: Xvfb did not start\n");
        return 1;
    }
    const std::optional<Figures> ours = MeasureOurs(*host_display, *admin_display);
    std::optional<Figures> theirs;
    if (access(kPeerServer, X_OK) != 0 || access(kPeerViewer, X_OK) != 0) {
        fprintf(stderr,
                "glass_to_glass: x0vncserver or vncviewer is not installed "
                "(./scripts/setup.sh --bench-peers); its column stays empty\n");
    } else {
        theirs = MeasureReference(*host_display, *admin_display);
    }
    PrintTable(ours, theirs);
    return ours ? 0 : 1;
}
