#include "host/screen/depth_choice.h"

#include <string.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "host/screen/large_buffer.h"

namespace qvn::screen {
namespace {

constexpr std::array<int, 4> kCandidateDepths = {8, 16, 24, 32};

// Index of the deepest candidate that still holds the screen's pixels.
size_t HighestCandidate(int screen_bits_per_pixel) {
    for (size_t index = 0; index < kCandidateDepths.size(); ++index) {
        if (screen_bits_per_pixel <= kCandidateDepths[index]) {
            return index;
        }
    }
    return kCandidateDepths.size() - 1;
}

}  // namespace

int ChooseDepth(ScreenSource& source, const ScreenFormat& format, uint16_t console_platform) {
    const size_t lowest = console_platform == kPlatformNtFamily ? 0 : 1;
    const size_t highest = std::max(lowest, HighestCandidate(format.bits_per_pixel));
    std::array<std::chrono::steady_clock::duration, kCandidateDepths.size()> elapsed{};
    // The screen's pixels are read once; what differs between the depths is
    // the conversion into the wire's layout. The scratch's pages are touched
    // before any timing, or the first depth timed would pay for their faults.
    const TileGrid deepest = MakeTileGrid(format, kCandidateDepths[highest]);
    source.SnapshotTiles(deepest, 1);
    LargeBuffer scratch(deepest.tile_bytes);
    memset(scratch.data(), 0, scratch.size());
    for (size_t candidate = highest + 1; candidate-- > lowest;) {
        const TileGrid grid = MakeTileGrid(format, kCandidateDepths[candidate]);
        const auto start = std::chrono::steady_clock::now();
        for (int repeat = 0; repeat < 2; ++repeat) {
            source.CaptureTile(grid, 0, scratch.data());
        }
        elapsed[candidate] = std::chrono::steady_clock::now() - start;
    }
    size_t pick = lowest;
    for (size_t candidate = lowest + 1; candidate <= highest; ++candidate) {
        if (elapsed[candidate] < elapsed[pick]) {
            pick = candidate;
        }
    }
    return kCandidateDepths[pick];
}

}  // namespace qvn::screen
