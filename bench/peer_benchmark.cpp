// The Host beside a reference peer, TigerVNC's x0vncserver, in one run: each
// serves its own 1920 x 1080 Xvfb to a console of its protocol (ours: the
// Host's protocol at 32 bits, decoded by the Admin's decoder; theirs: RFB
// with Raw encoding), and a 200 x 200 rectangle of noise (every pixel its own
// colour) moves at 30 frames per second. Measured per server: the first
// complete frame after the console asks and after it began to connect (a
// server may prepare the screen as a console connects), its CPU on a quiet
// screen and while the rectangle moves, the octets per second the console
// receives, and the delay from each change on the X server until the
// console's picture shows it whole (median and 95th percentile of the frames
// shown); a frame that the console never shows whole before the next one
// covers it is counted as missed. Prints one table. A peer that is not installed is skipped with a
// message. Run through bench/peer_benchmark.sh.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "admin/screen/screen_decoder.h"
#include "bench/comparison_table.h"
#include "bench/rfb_console.h"
#include "common/platform/program_folder.h"
#include "host/app/screen_test_world.h"
#include "host/screen/test_display.h"

extern char** environ;

namespace qvn::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSize = 200;
constexpr int kFrames = 300;
constexpr uint32_t kBackground = 0x3A6EA5;
constexpr int64_t kQuietMs = 10000;
constexpr int kSamplesPerSide = 16;
// Each server runs this long before its console connects, as a server does
// that was started before anybody watches.
constexpr auto kSettleTime = std::chrono::seconds(1);

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// What the console has painted: 0xRRGGBB row by row, and how many pixels
// were painted at least once. Guarded: the receiving thread paints while the
// drawing thread reads.
class ConsolePicture {
  public:
    ConsolePicture() : pixels_(size_t(kWidth) * kHeight), painted_(pixels_.size()) {}

    void Paint(int x, int y, uint32_t colour) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) {
            return;
        }
        const size_t at = size_t(y) * kWidth + size_t(x);
        pixels_[at] = colour & 0xFFFFFF;
        if (!painted_[at]) {
            painted_[at] = true;
            ++painted_count_;
        }
    }
    uint32_t At(int x, int y) const { return pixels_[size_t(y) * kWidth + size_t(x)]; }
    bool Complete() const { return painted_count_ == pixels_.size(); }

  private:
    std::vector<uint32_t> pixels_;
    std::vector<bool> painted_;
    size_t painted_count_ = 0;
};

// A console of either protocol: asks for the screen, then receives one
// update at a time into its picture.
class WatchingConsole {
  public:
    virtual ~WatchingConsole() = default;
    virtual bool RequestScreen() = 0;
    // One update within the limit; false on a failure or when none came.
    virtual bool ReceiveUpdate(int64_t limit_ms) = 0;
    virtual uint64_t BytesReceived() const = 0;
    // Brings the picture to exact colours before the rectangle moves; false
    // when that fails.
    virtual bool PrepareForMoving() { return true; }
    ConsolePicture& Picture() { return picture_; }

  protected:
    ConsolePicture picture_;
};

class HostConsole final : public WatchingConsole {
  public:
    // The frame is made before the console connects, as the pictures are.
    HostConsole() { frame_.Resize(kWidth, kHeight); }
    void Attach(std::unique_ptr<host::testing::TestConsole> console) {
        console_ = std::move(console);
    }

    // The Host chooses the depth of the first frame by timing.
    bool RequestScreen() override { return console_->SendCommand(protocol::kTypeStartScreen); }
    // 32 bits, as the peer's console gets; the new capture run sends a whole
    // frame at that depth first.
    bool PrepareForMoving() override {
        if (!console_->Send(protocol::kTypeSetColorDepth, {3})) {
            return false;
        }
        exact_bands_ = 0;
        while (exact_bands_ < size_t(screen::kTileCount)) {
            if (!ReceiveUpdate(20000)) {
                return false;
            }
        }
        return true;
    }
    bool ReceiveUpdate(int64_t limit_ms) override {
        // Whole units: the read event counts only the octets of its last read.
        const protocol::ReadEvent event = console_->Receive(limit_ms);
        if (event.status == protocol::ReadStatus::ControlFrameReceived) {
            bytes_ += protocol::kMessageHeaderSize;
            if (event.frame == protocol::ControlFrame::Ping) {
                console_->SendControlFrame(protocol::ControlFrame::Pong);
            }
            return true;
        }
        if (event.status != protocol::ReadStatus::MessageReceived) {
            return false;
        }
        bytes_ += protocol::kMessageHeaderSize + event.message.payload.size();
        if (event.message.header.type == protocol::kTypeScreenUpdate) {
            PaintBand(protocol::ParseScreenUpdateGeometry(event.message.header_octets),
                      event.message.payload);
        }
        return true;
    }
    uint64_t BytesReceived() const override { return bytes_; }

  private:
    // Decoded as the Admin decodes it, then painted from the decoded
    // 32-bit pixels as the peer's console paints its own.
    void PaintBand(const protocol::ScreenUpdateGeometry& band,
                   const std::vector<uint8_t>& payload) {
        const admin::DecodeResult result = decoder_.Apply(band, payload, frame_);
        if (!result.applied) {
            return;
        }
        exact_bands_ += band.depth_code == 3 ? 1 : 0;
        const admin::ChangedArea& area = result.changed;
        for (int y = area.top; y < area.top + area.height; ++y) {
            const uint32_t* row = frame_.Row(y);
            for (int x = area.left; x < area.left + area.width; ++x) {
                picture_.Paint(x, y, row[x]);
            }
        }
    }

    std::unique_ptr<host::testing::TestConsole> console_;
    admin::ScreenDecoder decoder_;
    admin::FrameBuffer frame_;
    uint64_t bytes_ = 0;
    size_t exact_bands_ = 0;
};

class PeerConsole final : public WatchingConsole {
  public:
    void Attach(std::unique_ptr<RfbConsole> console) { console_ = std::move(console); }

    bool RequestScreen() override { return console_->RequestUpdate(false); }
    bool ReceiveUpdate(int64_t limit_ms) override {
        return console_->ReceiveUpdate(
            limit_ms, [&](const ScreenRectangle& area, const uint32_t* pixels) {
                for (int row = 0; row < area.height; ++row) {
                    for (int column = 0; column < area.width; ++column) {
                        picture_.Paint(area.x + column, area.y + row,
                                       pixels[size_t(row) * area.width + column]);
                    }
                }
            });
    }
    uint64_t BytesReceived() const override { return console_->BytesReceived(); }

  private:
    std::unique_ptr<RfbConsole> console_;
};

// A server under test: its process, a console connected to it, and when
// the console began to connect.
struct Server {
    pid_t process = -1;
    std::unique_ptr<WatchingConsole> console;
    Clock::time_point connecting;
};

// The server program itself: Debian's x0vncserver is a Perl wrapper that
// would stand between the process measured and the one working.
constexpr const char* kPeerProgram = "/usr/bin/X0tigervnc";

// x0vncserver on the display, on a port of its own, with its defaults;
// killed when dropped.
class PeerProcess {
  public:
    PeerProcess(const std::string& display, uint16_t port) {
        const std::string port_text = std::to_string(port);
        const char* arguments[] = {
            kPeerProgram, "-display",       display.c_str(), "-rfbport", port_text.c_str(),
            "-localhost", "-SecurityTypes", "None",          nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, kPeerProgram, &actions, nullptr, const_cast<char**>(arguments),
                        environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    // A peer that does not end within 2 s of SIGTERM (seen once) is killed.
    ~PeerProcess() {
        if (pid_ <= 0) {
            return;
        }
        kill(pid_, SIGTERM);
        const bool ended = host::testing::Eventually(
            [&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; }, std::chrono::seconds(2));
        if (!ended) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t Process() const { return pid_; }

  private:
    pid_t pid_ = -1;
};

struct Figures {
    double first_frame_ms = NAN;
    double connect_to_frame_ms = NAN;
    double quiet_cpu = NAN;
    double moving_cpu = NAN;
    double bytes_per_second = NAN;
    double median_ms = NAN;
    double p95_ms = NAN;
    int missed = 0;
};

// The noise of one frame: every pixel its own colour.
std::vector<uint32_t> NoiseOf(uint32_t seed) {
    std::mt19937 generator(seed);
    std::vector<uint32_t> pixels(size_t(kSize) * kSize);
    for (uint32_t& pixel : pixels) {
        pixel = generator() & 0xFFFFFF;
    }
    return pixels;
}

// Listed before it is drawn, so that an update that shows it at once is not
// missed; `changed` is set once the X server has drawn it.
struct Frame {
    int x, y, old_x, old_y;
    std::vector<uint32_t> noise;
    Clock::time_point changed;
    std::optional<Clock::time_point> shown;
};

// Whether the picture shows the frame: its noise at sample points, and the
// background where the rectangle was before and is no more.
bool PictureShows(const ConsolePicture& picture, const Frame& frame) {
    const int step = kSize / kSamplesPerSide;
    for (int row = step / 2; row < kSize; row += step) {
        for (int column = step / 2; column < kSize; column += step) {
            if (picture.At(frame.x + column, frame.y + row) !=
                frame.noise[size_t(row) * kSize + column]) {
                return false;
            }
            const int x = frame.old_x + column, y = frame.old_y + row;
            const bool uncovered =
                x < frame.x || x >= frame.x + kSize || y < frame.y || y >= frame.y + kSize;
            if (uncovered && picture.At(x, y) != kBackground) {
                return false;
            }
        }
    }
    return true;
}

double Percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

// Moves the rectangle while a thread receives and marks each frame once the
// picture shows it.
void MeasureMoving(screen::TestDisplay& display, const Server& server, Figures& figures) {
    std::mutex guard;  // frames and the picture
    std::vector<Frame> frames;
    std::atomic<bool> moving{true};
    std::thread receiver([&] {
        while (moving) {
            std::lock_guard<std::mutex> lock(guard);
            if (!server.console->ReceiveUpdate(5)) {
                continue;
            }
            const Clock::time_point now = Clock::now();
            for (Frame& frame : frames) {
                if (!frame.shown && PictureShows(server.console->Picture(), frame)) {
                    frame.shown = now;
                }
            }
        }
    });
    const uint64_t bytes_before = server.console->BytesReceived();
    const double cpu_before = host::testing::CpuSecondsOf(server.process);
    const Clock::time_point start = Clock::now();
    int x = 0, y = 300, step = 12;
    Clock::time_point deadline = start;
    for (int index = 0; index < kFrames; ++index) {
        Frame frame{x, y, x, y, NoiseOf(uint32_t(index + 1)), {}, {}};
        x += step;
        if (x < 0 || x + kSize > kWidth) {
            step = -step;
            x += 2 * step;
        }
        y = 300 + (index % 60) * 4;
        frame.x = x;
        frame.y = y;
        const std::vector<uint32_t> noise = frame.noise;
        const int old_x = frame.old_x, old_y = frame.old_y;
        {
            std::lock_guard<std::mutex> lock(guard);
            frames.push_back(std::move(frame));
        }
        display.FillRectangle(old_x, old_y, kSize, kSize, kBackground);
        display.PutPixels(x, y, kSize, kSize, noise);
        const Clock::time_point changed = Clock::now();
        {
            std::lock_guard<std::mutex> lock(guard);
            frames.back().changed = changed;
        }
        deadline += std::chrono::microseconds(33333);
        std::this_thread::sleep_until(deadline);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    moving = false;
    receiver.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.moving_cpu = 100 * (host::testing::CpuSecondsOf(server.process) - cpu_before) / seconds;
    figures.bytes_per_second = double(server.console->BytesReceived() - bytes_before) / seconds;
    std::vector<double> latencies;
    for (const Frame& frame : frames) {
        if (frame.shown) {
            latencies.push_back(std::max(0.0, Milliseconds(*frame.shown - frame.changed)));
        } else {
            ++figures.missed;
        }
    }
    if (!latencies.empty()) {
        figures.median_ms = Percentile(latencies, 0.5);
        figures.p95_ms = Percentile(latencies, 0.95);
    }
}

// First frame, quiet screen, moving rectangle, for a connected server.
Figures Measure(screen::TestDisplay& display, const Server& server) {
    Figures figures;
    const Clock::time_point asked = Clock::now();
    if (!server.console->RequestScreen()) {
        return figures;
    }
    while (!server.console->Picture().Complete()) {
        if (!server.console->ReceiveUpdate(20000)) {
            return figures;
        }
    }
    figures.first_frame_ms = Milliseconds(Clock::now() - asked);
    figures.connect_to_frame_ms = Milliseconds(Clock::now() - server.connecting);
    if (!server.console->PrepareForMoving()) {
        return figures;
    }
    const double cpu_before = host::testing::CpuSecondsOf(server.process);
    const Clock::time_point quiet_start = Clock::now();
    while (Clock::now() - quiet_start < std::chrono::milliseconds(kQuietMs)) {
        server.console->ReceiveUpdate(50);
    }
    figures.quiet_cpu = 100 * (host::testing::CpuSecondsOf(server.process) - cpu_before) /
                        std::chrono::duration<double>(Clock::now() - quiet_start).count();
    MeasureMoving(display, server, figures);
    return figures;
}

std::unique_ptr<screen::TestDisplay> StartDisplay() {
    auto display = screen::TestDisplay::Start(kWidth, kHeight);
    if (display) {
        display->FillRectangle(0, 0, kWidth, kHeight, kBackground);
    }
    return display;
}

std::optional<Figures> MeasureHost() {
    auto display = StartDisplay();
    if (!display) {
        return std::nullopt;
    }
    host::testing::ScreenTestHost host(platform::ProgramFolder() + "/../bin", 0);
    std::this_thread::sleep_for(kSettleTime);
    auto watcher = std::make_unique<HostConsole>();
    const Clock::time_point connecting = Clock::now();
    auto console = host::testing::TestConsole::Connect(host.Port());
    if (!host.Listening() || !console ||
        console->Authenticate() != host::testing::TestConsole::Outcome::Welcomed) {
        return std::nullopt;
    }
    watcher->Attach(std::move(console));
    return Measure(*display, {host.Process(), std::move(watcher), connecting});
}

std::optional<Figures> MeasurePeer() {
    auto display = StartDisplay();
    if (!display) {
        return std::nullopt;
    }
    const uint16_t port = host::testing::UnusedLoopbackPort();
    PeerProcess peer(display->Name(), port);
    std::this_thread::sleep_for(kSettleTime);
    auto watcher = std::make_unique<PeerConsole>();
    std::unique_ptr<RfbConsole> console;
    Clock::time_point connecting;
    host::testing::Eventually([&] {
        connecting = Clock::now();
        return (console = RfbConsole::Connect(port)) != nullptr;
    });
    if (peer.Process() <= 0 || !console) {
        return std::nullopt;
    }
    watcher->Attach(std::move(console));
    return Measure(*display, {peer.Process(), std::move(watcher), connecting});
}

bool PeerInstalled() {
    return access(kPeerProgram, X_OK) == 0;
}

void PrintTable(const std::optional<Figures>& ours, const std::optional<Figures>& theirs) {
    const Figures none;
    const Figures& a = ours ? *ours : none;
    const Figures& b = theirs ? *theirs : none;
    PrintComparison(
        "qvn_host", "x0vncserver",
        {
            {"first frame (ms)", a.first_frame_ms, b.first_frame_ms, 1},
            {"first frame from connecting (ms)", a.connect_to_frame_ms, b.connect_to_frame_ms, 1},
            {"quiet screen CPU (% of one core)", a.quiet_cpu, b.quiet_cpu, 2},
            {"moving CPU (% of one core)", a.moving_cpu, b.moving_cpu, 1},
            {"received (kB/s)", a.bytes_per_second / 1000, b.bytes_per_second / 1000, 0},
            {"latency median (ms)", a.median_ms, b.median_ms, 1},
            {"latency 95th percentile (ms)", a.p95_ms, b.p95_ms, 1},
            {"frames missed (of 300)", double(a.missed), double(b.missed), 0},
        });
}

}  // namespace
}  // namespace qvn::bench

int main() {
    using namespace qvn::bench;
    const std::optional<Figures> ours = MeasureHost();
    if (!ours) {
        std::fprintf(stderr, "peer_benchmark: the Host could not be measured\n");
    }
    std::optional<Figures> theirs;
    if (!PeerInstalled()) {
        std::fprintf(stderr,
                     "peer_benchmark: x0vncserver (X0tigervnc) is not installed "
                     "(./scripts/setup.sh --bench-peers); its column stays empty\n");
    } else if (!(theirs = MeasurePeer())) {
        std::fprintf(stderr, "peer_benchmark: x0vncserver could not be measured\n");
    }
    PrintTable(ours, theirs);
    return ours ? 0 : 1;
}
