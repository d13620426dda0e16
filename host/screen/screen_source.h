// Where the scanner's pixels come from: the screen's format, which tiles may
// have changed, and the capture of one tile in the wire layout.
// X11ScreenSource is the display; tests give sources of their own.
//
//   uint16_t changed = source.TakeChangedTiles(grid);  // bit k: tile k
//   source.SnapshotTiles(grid, changed);
//   if (changed & 1) source.CaptureTile(grid, 0, tile_octets);
//   if (changed & 2) source.CaptureRows(grid, 1, source.ChangedRows(grid, 1), tile_octets);
#pragma once

#include <stdint.h>

#include <array>
#include <chrono>
#include <memory>
#include <optional>

#include "common/platform/wake_event.h"
#include "host/screen/large_buffer.h"
#include "host/screen/tile_grid.h"

namespace qvn::screen {

// How long the conversion of the same pixels into each candidate depth
// (8, 16, 24 and 32 bits) took on a screen of this format; zero for a depth
// that was not timed.
struct DepthTimings {
    ScreenFormat format;
    std::array<std::chrono::steady_clock::duration, 4> elapsed{};
};

// What capture runs leave with their source for the next run on it: the
// depth timings, and the memory of the copy of the tiles as sent and of one
// capture. Fresh memory costs page faults at its first touch, on a virtual
// machine now and then milliseconds for one huge page; reused memory does
// not.
struct RunMemory {
    std::optional<DepthTimings> depth_timings;
    std::unique_ptr<LargeBuffer> tile_copy;
    std::unique_ptr<LargeBuffer> capture;
};

class ScreenSource {
  public:
    virtual ~ScreenSource() = default;

    // A source that serves several capture runs is timed once for each
    // screen format, and its runs reuse the same memory.
    RunMemory run_memory;

    // The screen's size and bits per pixel now; empty once the screen is lost.
    virtual std::optional<ScreenFormat> Format() = 0;

    // The tiles that may have changed since the previous call, bit k for
    // tile k (0xFFFF from a source that cannot tell).
    virtual uint16_t TakeChangedTiles(const TileGrid& grid) = 0;

    // Whether TakeChangedTiles can leave quiet tiles out.
    virtual bool TracksChanges() const = 0;

    // Returns when a change may have happened, when `wake` (none: nullptr)
    // was raised (the raise is then drained), or after the limit.
    virtual void WaitForChanges(std::chrono::milliseconds limit,
                                const platform::WakeEvent* wake) = 0;

    // Takes one picture of the area that the tiles (bit k: tile k) cover,
    // from which CaptureTile serves them until the next TakeChangedTiles:
    // one request to the screen in place of one per tile, and tiles that
    // show the same moment. A source that cannot leaves it to CaptureTile.
    virtual void SnapshotTiles(const TileGrid& /*grid*/, uint16_t /*tiles*/) {}

    // Writes the tile's screen area into tile_octets (grid.tile_bytes) in the
    // wire layout of grid.depth, black beyond the screen edge. False when the
    // capture failed.
    virtual bool CaptureTile(const TileGrid& grid, int tile_index, uint8_t* tile_octets) = 0;

    // The stored rows of a tile that the last TakeChangedTiles named, which
    // may have changed since the one before; the whole tile from a source
    // that cannot tell.
    virtual RowRange ChangedRows(const TileGrid& grid, int /*tile_index*/) const {
        return {0, grid.tile_height - 1};
    }

    // Writes at least the stored rows `rows` of the tile into their place in
    // tile_octets, as CaptureTile would; a source that cannot capture part
    // of a tile captures all of it. False when the capture failed.
    virtual bool CaptureRows(const TileGrid& grid, int tile_index, RowRange /*rows*/,
                             uint8_t* tile_octets) {
        return CaptureTile(grid, tile_index, tile_octets);
    }
};

}  // namespace qvn::screen
