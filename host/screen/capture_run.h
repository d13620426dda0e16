// One capture run of the scanner: a tile grid at one depth, the copy of every
// tile as last sent, and passes over the 16 tiles that send the band of rows
// between the first and the last changed byte of each changed tile.
//
//   qvn::screen::CaptureRun run(source, format, 32, compressor, send, control);
//   while (run.RunPass() == qvn::screen::PassOutcome::Completed) {}
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "common/platform/wake_event.h"
#include "host/screen/band_compressor.h"
#include "host/screen/large_buffer.h"
#include "host/screen/screen_source.h"
#include "host/screen/tile_grid.h"

namespace qvn::screen {

// Sends one compressed band; false when the connection's send failed.
using ScreenUpdateSink =
    std::function<bool(const ScreenUpdateGeometry& geometry, const uint8_t* payload, size_t size)>;

// Flags that the scanner's owner sets while a pass runs.
struct ScanControl {
    const std::atomic<bool>* stop_requested;
    const std::atomic<bool>* restart_requested;
    // Raised when either flag was set: a wait for changes ends at once.
    const platform::WakeEvent* wake = nullptr;
};

enum class PassOutcome { Completed, Restart, SendFailed, Stopped };

// Payloads may not exceed 5 242 880 bytes; bands of more rows than fit this
// many uncompressed bytes travel as several updates.
inline constexpr size_t kMaxUncompressedBand = 5000000;

class CaptureRun {
  public:
    // The run's memory comes from the source's RunMemory when large enough,
    // and goes back there when the run ends.
    CaptureRun(ScreenSource& source, const ScreenFormat& format, int depth,
               BandCompressor& compressor, const ScreenUpdateSink& send, ScanControl control);
    ~CaptureRun();

    CaptureRun(const CaptureRun&) = delete;
    CaptureRun& operator=(const CaptureRun&) = delete;

    const TileGrid& Grid() const { return grid_; }

    // One pass over the tiles, row by row, left to right. Without anything
    // to capture it waits for a change (at most a second) instead.
    PassOutcome RunPass();

  private:
    enum class TileOutcome { Unchanged, Sent, SendFailed, CaptureFailed };

    TileOutcome ScanTile(int tile_index);
    // Sends rows first_row..last_row (stored order) of the tile's octets.
    bool SendBand(int tile_index, const uint8_t* tile, int first_row, int last_row);
    bool FormatChanged();

    ScreenSource& source_;
    ScreenFormat format_;
    TileGrid grid_;
    BandCompressor& compressor_;
    const ScreenUpdateSink& send_;
    ScanControl control_;
    std::unique_ptr<LargeBuffer> capture_;
    std::unique_ptr<LargeBuffer> previous_tiles_;
    bool first_pass_ = true;
};

}  // namespace qvn::screen
