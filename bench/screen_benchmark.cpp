// Figures of the screen path on a private 1920 x 1080 Xvfb, through the real
// qvn_host (from build/bin) and a console: the time to the first complete
// frame and the Host's CPU while one console watches a quiet screen; the
// delay from a change on the X server to its complete band at the console
// with a 200 x 200 rectangle moving at 30 frames per second, with bytes per
// second and CPU; tile capture; the Host's compressor against zlib's level 1
// on captured bands. Run through bench/screen_benchmark.sh.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "common/platform/program_folder.h"
#include "host/app/screen_test_world.h"
#include "host/screen/band_compressor.h"
#include "host/screen/test_display.h"
#include "host/screen/x11_screen_source.h"

namespace qvn::screen {
namespace {

using host::testing::ScreenConsole;
using host::testing::ScreenTestHost;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr uint32_t kBackground = 0x3A6EA5;

// A desktop of sorts: a background, a window with a title bar, lines of
// "text" and a colour ramp, so that bands compress as real screens do.
void DrawDesktop(TestDisplay& display) {
    display.FillRectangle(0, 0, kWidth, kHeight, kBackground);
    display.FillRectangle(200, 100, 1200, 800, 0xFFFFFF);
    display.FillRectangle(200, 100, 1200, 30, 0x000080);
    for (int line = 0; line < 40; ++line) {
        for (int word = 0; word < 60; word += 1 + (line + word) % 3) {
            display.FillRectangle(220 + word * 18, 150 + line * 16, 6 + (word * 7) % 9, 10, 0);
        }
    }
    for (int column = 0; column < 256; ++column) {
        display.FillRectangle(1450 + column, 200, 1, 300, (column << 16) | (255 - column));
    }
}

// Share of one core that each process used since the meter started.
class CpuMeter {
  public:
    CpuMeter(pid_t host, pid_t server)
        : host_(host),
          server_(server),
          start_(Clock::now()),
          host_start_(host::testing::CpuSecondsOf(host)),
          server_start_(host::testing::CpuSecondsOf(server)) {}

    double Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
    double HostPercent() const {
        return 100 * (host::testing::CpuSecondsOf(host_) - host_start_) / Seconds();
    }
    double ServerPercent() const {
        return 100 * (host::testing::CpuSecondsOf(server_) - server_start_) / Seconds();
    }

  private:
    pid_t host_;
    pid_t server_;
    Clock::time_point start_;
    double host_start_;
    double server_start_;
};

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The display with the desktop drawn, a Host and a watching console.
struct ScreenWorld {
    ScreenWorld()
        : display(TestDisplay::Start(kWidth, kHeight)),
          host(platform::ProgramFolder() + "/../bin", 0) {
        DrawDesktop(*display);
        console = ScreenConsole::Open(host.Port(), host.ConsoleKey());
    }
    bool Ready() const { return display && host.Listening() && console; }

    std::unique_ptr<TestDisplay> display;
    ScreenTestHost host;
    std::unique_ptr<ScreenConsole> console;
};

void BM_HostQuietScreen(benchmark::State& state) {
    for (auto _ : state) {
        ScreenWorld world;
        if (!world.Ready()) {
            state.SkipWithError("the world did not start");
            return;
        }
        const Clock::time_point asked = Clock::now();
        world.console->StartScreen();
        if (!world.console->ReceiveBands(kTileCount)) {
            state.SkipWithError("no first frame");
            return;
        }
        state.counters["first_frame_ms"] = Milliseconds(Clock::now() - asked);
        CpuMeter meter(world.host.Process(), world.display->ServerProcess());
        world.console->StaysQuiet(20000);
        state.counters["host_cpu_%"] = meter.HostPercent();
        state.counters["server_cpu_%"] = meter.ServerPercent();
        state.counters["bands_after_first_frame"] =
            static_cast<double>(world.console->Picture().BandCount() - kTileCount);
        state.SetIterationTime(meter.Seconds());
    }
}
BENCHMARK(BM_HostQuietScreen)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

struct Frame {
    Clock::time_point drawn;
    int x, y;
};

bool Overlaps(const protocol::ScreenUpdateGeometry& band, int left, int top, int right,
              int bottom) {
    return band.x < right && left < band.x + band.band_width && band.y < bottom &&
           top < band.y + band.band_height;
}

// Time from a drawn frame until every tile the rectangle touches has
// delivered a band over its part of the rectangle; -1 when one never came.
double FrameLatencyMs(const Frame& frame, const std::vector<ScreenConsole::Arrival>& arrivals,
                      int size) {
    const TileGrid grid = MakeTileGrid({kWidth, kHeight, 32}, 32);
    double latency = 0;
    for (int tile = 0; tile < kTileCount; ++tile) {
        const int tile_x = grid.TileX(tile), tile_y = grid.TileY(tile);
        const int left = std::max(frame.x, tile_x), top = std::max(frame.y, tile_y);
        const int right = std::min(frame.x + size, tile_x + grid.tile_width);
        const int bottom = std::min(frame.y + size, tile_y + grid.tile_height);
        if (left >= right || top >= bottom) {
            continue;
        }
        const auto band = std::find_if(arrivals.begin(), arrivals.end(), [&](const auto& arrival) {
            return arrival.time >= frame.drawn && arrival.geometry.x == tile_x &&
                   Overlaps(arrival.geometry, left, top, right, bottom);
        });
        if (band == arrivals.end()) {
            return -1;
        }
        latency = std::max(latency, Milliseconds(band->time - frame.drawn));
    }
    return latency;
}

// Draws the frames at 30 per second while the console receives on a thread
// of its own.
std::vector<Frame> MoveRectangle(TestDisplay& display, ScreenConsole& console, int size) {
    constexpr int kFrames = 300;
    std::atomic<bool> drawing{true};
    std::thread receiver([&] {
        while (drawing && console.ReceiveFor(20)) {
        }
    });
    std::vector<Frame> frames;
    int x = 0, y = 300, step = 12;
    auto deadline = Clock::now();
    for (int index = 0; index < kFrames; ++index) {
        display.FillRectangle(x, y, size, size, kBackground);
        x += step;
        if (x < 0 || x + size > kWidth) {
            step = -step;
            x += 2 * step;
        }
        y = 300 + (index % 60) * 4;
        display.FillRectangle(x, y, size, size, 0xE0A020);
        frames.push_back({Clock::now(), x, y});
        deadline += std::chrono::microseconds(33333);
        std::this_thread::sleep_until(deadline);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    drawing = false;
    receiver.join();
    return frames;
}

void BM_HostMovingRectangle(benchmark::State& state) {
    constexpr int kSize = 200;
    for (auto _ : state) {
        ScreenWorld world;
        if (!world.Ready()) {
            state.SkipWithError("the world did not start");
            return;
        }
        ScreenConsole& console = *world.console;
        console.StartScreen();
        console.ReceiveBands(kTileCount);
        console.StartNewPicture();
        console.SetColorDepth(static_cast<uint8_t>(state.range(0)));
        if (!console.ReceiveBands(kTileCount)) {
            state.SkipWithError("no frame at the depth");
            return;
        }
        const size_t first_bands = console.Arrivals().size();
        CpuMeter meter(world.host.Process(), world.display->ServerProcess());
        const std::vector<Frame> frames = MoveRectangle(*world.display, console, kSize);
        const double seconds = meter.Seconds();
        state.counters["host_cpu_%"] = meter.HostPercent();
        state.counters["server_cpu_%"] = meter.ServerPercent();
        const std::vector<ScreenConsole::Arrival>& arrivals = console.Arrivals();
        size_t bytes = 0;
        for (size_t index = first_bands; index < arrivals.size(); ++index) {
            bytes += arrivals[index].payload_size + 24;
        }
        std::vector<double> latencies;
        for (const Frame& frame : frames) {
            latencies.push_back(FrameLatencyMs(frame, arrivals, kSize));
        }
        std::sort(latencies.begin(), latencies.end());
        state.counters["median_latency_ms"] = latencies[latencies.size() / 2];
        state.counters["p90_latency_ms"] = latencies[latencies.size() * 9 / 10];
        state.counters["missed_frames"] =
            static_cast<double>(std::count(latencies.begin(), latencies.end(), -1.0));
        state.counters["bytes_per_s"] = static_cast<double>(bytes) / seconds;
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_HostMovingRectangle)
    ->Arg(3)
    ->Arg(1)
    ->ArgName("depth_code")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// One full tile (480 x 270) captured through XShm and converted.
void BM_CaptureTile(benchmark::State& state) {
    auto display = TestDisplay::Start(kWidth, kHeight);
    DrawDesktop(*display);
    auto source = X11ScreenSource::Open(display->Name().c_str());
    const TileGrid grid = MakeTileGrid({kWidth, kHeight, 32}, static_cast<int>(state.range(0)));
    std::vector<uint8_t> tile(grid.tile_bytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(source->CaptureTile(grid, 5, tile.data()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * grid.tile_bytes));
}
BENCHMARK(BM_CaptureTile)->ArgName("depth")->Arg(8)->Arg(16)->Arg(24)->Arg(32);

// Bands as the Host sends them: the 16 whole tiles of the desktop, and the
// rows of the four tiles that a 200 x 200 rectangle drawn across their
// corners covers.
std::vector<std::vector<uint8_t>> CaptureBands(int depth) {
    auto display = TestDisplay::Start(kWidth, kHeight);
    DrawDesktop(*display);
    auto source = X11ScreenSource::Open(display->Name().c_str());
    const TileGrid grid = MakeTileGrid({kWidth, kHeight, 32}, depth);
    std::vector<std::vector<uint8_t>> bands(kTileCount, std::vector<uint8_t>(grid.tile_bytes));
    for (int index = 0; index < kTileCount; ++index) {
        source->CaptureTile(grid, index, bands[index].data());
    }
    const int left = grid.TileX(6) - 100, top = grid.TileY(6) - 100;
    display->FillRectangle(left, top, 200, 200, 0xE0A020);
    std::vector<uint8_t> tile(grid.tile_bytes);
    for (const int index : {1, 2, 5, 6}) {
        source->CaptureTile(grid, index, tile.data());
        // Stored rows run bottom-up.
        const int first_top = std::max(top - grid.TileY(index), 0);
        const int last_top = std::min(top + 199 - grid.TileY(index), grid.tile_height - 1);
        const size_t first_row = static_cast<size_t>(grid.tile_height - 1 - last_top);
        const size_t end_row = static_cast<size_t>(grid.tile_height - first_top);
        bands.emplace_back(tile.begin() + first_row * grid.row_stride,
                           tile.begin() + end_row * grid.row_stride);
    }
    return bands;
}

template <typename Compress>
void CompressBands(benchmark::State& state, Compress compress) {
    const std::vector<std::vector<uint8_t>> bands = CaptureBands(static_cast<int>(state.range(0)));
    size_t raw = 0, compressed = 0;
    for (auto _ : state) {
        raw = compressed = 0;
        for (const std::vector<uint8_t>& band : bands) {
            compressed += compress(band.data(), band.size());
            raw += band.size();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw));
    state.counters["ratio"] = static_cast<double>(raw) / static_cast<double>(compressed);
}

// The Host's compressor: runs and noise through ScreenDeflate, the rest
// through libdeflate's fastest level.
void BM_CompressBands(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    const BandLayout layout{static_cast<size_t>(depth / 8),
                            MakeTileGrid({kWidth, kHeight, 32}, depth).row_stride};
    BandCompressor compressor;
    CompressBands(state, [&](const uint8_t* band, size_t size) {
        return compressor.Compress(band, size, layout)->size();
    });
}
BENCHMARK(BM_CompressBands)->ArgName("depth")->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

// zlib's level 1 for comparison: one stream object, reset for every band.
class ZlibCompressor {
  public:
    ZlibCompressor() { deflateInit(&stream_, Z_BEST_SPEED); }
    ~ZlibCompressor() { deflateEnd(&stream_); }
    size_t Compress(const uint8_t* band, size_t size) {
        output_.resize(deflateBound(&stream_, static_cast<uLong>(size)));
        deflateReset(&stream_);
        stream_.next_in = const_cast<Bytef*>(band);
        stream_.avail_in = static_cast<uInt>(size);
        stream_.next_out = output_.data();
        stream_.avail_out = static_cast<uInt>(output_.size());
        deflate(&stream_, Z_FINISH);
        return stream_.total_out;
    }

  private:
    z_stream stream_{};
    std::vector<uint8_t> output_;
};

void BM_CompressBandsZlib(benchmark::State& state) {
    ZlibCompressor compressor;
    CompressBands(
        state, [&](const uint8_t* band, size_t size) { return compressor.Compress(band, size); });
}
BENCHMARK(BM_CompressBandsZlib)->ArgName("depth")->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qvn::screen
