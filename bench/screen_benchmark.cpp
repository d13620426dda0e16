// Figures of the screen scanner on a private 1920 x 1080 Xvfb: the CPU a
// quiet screen costs, the delay from a drawn change to its band at the sink
// with a 200 x 200 rectangle moving at 30 frames per second, tile capture
// and zlib level 1 on captured bands.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <thread>

#include "host/screen/band_compressor.h"
#include "host/screen/depth_choice.h"
#include "host/screen/screen_scanner.h"
#include "host/screen/test_display.h"
#include "host/screen/x11_screen_source.h"

namespace qvn::screen {
namespace {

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

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ThisThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

double ServerCpuSeconds(pid_t server) {
    std::ifstream stat("/proc/" + std::to_string(server) + "/stat");
    std::string field;
    double ticks = 0;
    for (int index = 1; index <= 15 && stat >> field; ++index) {
        if (index >= 14) {
            ticks += std::stod(field);
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// CPU of the scanner (the process without this thread) and of the server.
struct CpuMeter {
    explicit CpuMeter(pid_t server)
        : server_(server),
          start_(Clock::now()),
          others_(ProcessCpuSeconds() - ThisThreadCpuSeconds()),
          server_start_(ServerCpuSeconds(server)) {}

    double Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
    double ScannerPercent() const {
        return 100 * (ProcessCpuSeconds() - ThisThreadCpuSeconds() - others_) / Seconds();
    }
    double ServerPercent() const {
        return 100 * (ServerCpuSeconds(server_) - server_start_) / Seconds();
    }

    pid_t server_;
    Clock::time_point start_;
    double others_;
    double server_start_;
};

struct SinkRecord {
    Clock::time_point arrival;
    ScreenUpdateGeometry geometry;
    size_t size;
};

// Keeps when each band arrived, where it lies and its payload size.
class TimedSink {
  public:
    ScreenUpdateSink Sink() {
        return [this](const ScreenUpdateGeometry& geometry, const uint8_t*, size_t size) {
            std::lock_guard<std::mutex> lock(guard_);
            records_.push_back({Clock::now(), geometry, size});
            return true;
        };
    }
    std::vector<SinkRecord> Records() {
        std::lock_guard<std::mutex> lock(guard_);
        return records_;
    }
    void WaitFor(size_t count) {
        while (Records().size() < count) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

  private:
    std::mutex guard_;
    std::vector<SinkRecord> records_;
};

std::unique_ptr<TScreenScan_Thrd> StartScanner(TimedSink& sink, uint8_t depth_code) {
    auto scanner = std::make_unique<TScreenScan_Thrd>(X11ScreenSourceFactory(), kPlatformNtFamily,
                                                      sink.Sink());
    scanner->SetColorDepth(depth_code);
    scanner->Start();
    return scanner;
}

void BM_QuietScreenCpu(benchmark::State& state) {
    auto display = TestDisplay::Start(kWidth, kHeight);
    DrawDesktop(*display);
    for (auto _ : state) {
        TimedSink sink;
        auto scanner = StartScanner(sink, 3);
        sink.WaitFor(16);
        CpuMeter meter(display->ServerProcess());
        std::this_thread::sleep_for(std::chrono::seconds(20));
        state.counters["scanner_cpu_%"] = meter.ScannerPercent();
        state.counters["server_cpu_%"] = meter.ServerPercent();
        state.counters["bands_after_first_pass"] = static_cast<double>(sink.Records().size() - 16);
        state.SetIterationTime(meter.Seconds());
    }
}
BENCHMARK(BM_QuietScreenCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

struct Frame {
    Clock::time_point drawn;
    int x, y;
};

bool Overlaps(const ScreenUpdateGeometry& band, int x, int y, int size) {
    return band.x < x + size && x < band.x + band.band_width && band.y < y + size &&
           y < band.y + band.band_height;
}

// Time from a drawn frame until every tile the rectangle touches has sent a
// band over the rectangle.
double FrameLatencyMs(const Frame& frame, const std::vector<SinkRecord>& records, int size) {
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
        const auto band = std::find_if(records.begin(), records.end(), [&](const SinkRecord& r) {
            return r.arrival >= frame.drawn && r.geometry.x == tile_x &&
                   Overlaps(r.geometry, left, top, std::min(right - left, bottom - top));
        });
        if (band == records.end()) {
            return -1;
        }
        latency = std::max(
            latency,
            std::chrono::duration<double, std::milli>(band->arrival - frame.drawn).count());
    }
    return latency;
}

void BM_MovingRectangle(benchmark::State& state) {
    constexpr int kSize = 200;
    constexpr int kFrames = 300;
    auto display = TestDisplay::Start(kWidth, kHeight);
    DrawDesktop(*display);
    for (auto _ : state) {
        TimedSink sink;
        auto scanner = StartScanner(sink, static_cast<uint8_t>(state.range(0)));
        sink.WaitFor(16);
        const size_t first_pass = sink.Records().size();
        CpuMeter meter(display->ServerProcess());
        std::vector<Frame> frames;
        int x = 0, y = 300, step = 12;
        auto deadline = Clock::now();
        for (int index = 0; index < kFrames; ++index) {
            display->FillRectangle(x, y, kSize, kSize, kBackground);
            x += step;
            if (x < 0 || x + kSize > kWidth) {
                step = -step;
                x += 2 * step;
            }
            y = 300 + (index % 60) * 4;
            display->FillRectangle(x, y, kSize, kSize, 0xE0A020);
            frames.push_back({Clock::now(), x, y});
            deadline += std::chrono::microseconds(33333);
            std::this_thread::sleep_until(deadline);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const double seconds = meter.Seconds();
        state.counters["scanner_cpu_%"] = meter.ScannerPercent();
        state.counters["server_cpu_%"] = meter.ServerPercent();
        scanner.reset();
        const std::vector<SinkRecord> records = sink.Records();
        size_t bytes = 0;
        for (size_t index = first_pass; index < records.size(); ++index) {
            bytes += records[index].size;
        }
        std::vector<double> latencies;
        for (const Frame& frame : frames) {
            latencies.push_back(FrameLatencyMs(frame, records, kSize));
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
BENCHMARK(BM_MovingRectangle)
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

// zlib level 1 over the 16 tiles of the desktop as captured at a depth.
void BM_CompressCapturedTiles(benchmark::State& state) {
    auto display = TestDisplay::Start(kWidth, kHeight);
    DrawDesktop(*display);
    auto source = X11ScreenSource::Open(display->Name().c_str());
    const TileGrid grid = MakeTileGrid({kWidth, kHeight, 32}, static_cast<int>(state.range(0)));
    std::vector<std::vector<uint8_t>> tiles(kTileCount, std::vector<uint8_t>(grid.tile_bytes));
    for (int index = 0; index < kTileCount; ++index) {
        source->CaptureTile(grid, index, tiles[index].data());
    }
    BandCompressor compressor;
    size_t compressed = 0;
    for (auto _ : state) {
        compressed = 0;
        for (const auto& tile : tiles) {
            compressed += compressor.Compress(tile.data(), tile.size())->size();
        }
    }
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * grid.tile_bytes * kTileCount));
    state.counters["ratio"] = static_cast<double>(grid.tile_bytes * kTileCount) / compressed;
}
BENCHMARK(BM_CompressCapturedTiles)
    ->ArgName("depth")
    ->Arg(16)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qvn::screen
