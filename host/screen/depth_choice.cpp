#include "host/screen/depth_choice.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <utility>

#include "host/screen/large_buffer.h"

namespace qvn::screen {
namespace {

constexpr std::array<int, 4> kCandidateDepths = {8, 16, 24, 32};
// The share of the tile's rows that the timing converts: enough for
// differences well above the clock's, a few hundred microseconds less to
// wait before the first band.
constexpr int kSampleShare = 8;

// Index of the deepest candidate that still holds the screen's pixels.
size_t HighestCandidate(int screen_bits_per_pixel) {
    for (size_t index = 0; index < kCandidateDepths.size(); ++index) {
        if (screen_bits_per_pixel <= kCandidateDepths[index]) {
            return index;
        }
    }
    return kCandidateDepths.size() - 1;
}

// Every candidate up to the deepest is timed, 8 bits included, so that the
// same timings serve consoles of every platform.
DepthTimings TimeDepths(ScreenSource& source, const ScreenFormat& format) {
    const size_t highest = HighestCandidate(format.bits_per_pixel);
    DepthTimings timings{format, {}};
    // The screen's pixels are read once; what differs between the depths is
    // the conversion into the wire's layout, timed on the top rows of the
    // top-left tile: the grid of a screen an eighth as high. One conversion
    // ahead of the timing touches the pages of the scratch and of the
    // screen's picture, or the first depth timed would pay for their faults.
    // The scratch is the source's capture memory, sized for a whole tile at
    // the deepest depth, so that the capture run that follows reuses it.
    const ScreenFormat sample{format.width, std::max(kTileRows, format.height / kSampleShare),
                              format.bits_per_pixel};
    const TileGrid deepest = MakeTileGrid(sample, kCandidateDepths[highest]);
    source.SnapshotTiles(deepest, 1);
    std::unique_ptr<LargeBuffer> scratch = ReuseOrAllocate(
        source.run_memory.capture, MakeTileGrid(format, kCandidateDepths[highest]).tile_bytes);
    source.CaptureTile(deepest, 0, scratch->data());
    for (size_t candidate = highest + 1; candidate-- > 0;) {
        const TileGrid grid = MakeTileGrid(sample, kCandidateDepths[candidate]);
        const auto start = std::chrono::steady_clock::now();
        for (int repeat = 0; repeat < 2; ++repeat) {
            source.CaptureTile(grid, 0, scratch->data());
        }
        timings.elapsed[candidate] = std::chrono::steady_clock::now() - start;
    }
    source.run_memory.capture = std::move(scratch);
    return timings;
}

}  // namespace

int ChooseDepth(ScreenSource& source, const ScreenFormat& format, uint16_t console_platform) {
    std::optional<DepthTimings>& timings = source.run_memory.depth_timings;
    if (!timings || timings->format != format) {
        timings = TimeDepths(source, format);
    }
    const auto& elapsed = timings->elapsed;
    const size_t lowest = console_platform == kPlatformNtFamily ? 0 : 1;
    const size_t highest = std::max(lowest, HighestCandidate(format.bits_per_pixel));
    size_t pick = lowest;
    for (size_t candidate = lowest + 1; candidate <= highest; ++candidate) {
        if (elapsed[candidate] < elapsed[pick]) {
            pick = candidate;
        }
    }
    return kCandidateDepths[pick];
}

}  // namespace qvn::screen
