#include "host/screen/capture_run.h"

#include <string.h>

#include <algorithm>
#include <thread>

namespace qvn::screen {
namespace {

// A quiet screen wakes the scanner only this often: changes, a lost
// display and the owner's requests end the wait at once.
constexpr auto kQuietWait = std::chrono::milliseconds(1000);
constexpr auto kRowPause = std::chrono::milliseconds(1);

// The stored rows within `candidates` between the first and the last byte
// that differ; a row range covers whole rows, so comparing row by row finds
// the same range.
std::optional<RowRange> FindChangedRows(const uint8_t* current, const uint8_t* previous,
                                        const TileGrid& grid, RowRange candidates) {
    const auto row_differs = [&](int row) {
        const size_t offset = static_cast<size_t>(row) * grid.row_stride;
        return memcmp(current + offset, previous + offset, grid.row_stride) != 0;
    };
    int first = candidates.first;
    while (first <= candidates.last && !row_differs(first)) {
        ++first;
    }
    if (first > candidates.last) {
        return std::nullopt;
    }
    int last = candidates.last;
    while (last > first && !row_differs(last)) {
        --last;
    }
    return RowRange{first, last};
}

}  // namespace

CaptureRun::CaptureRun(ScreenSource& source, const ScreenFormat& format, int depth,
                       BandCompressor& compressor, const ScreenUpdateSink& send,
                       ScanControl control)
    : source_(source),
      format_(format),
      grid_(MakeTileGrid(format, depth)),
      compressor_(compressor),
      send_(send),
      control_(control),
      capture_(ReuseOrAllocate(source.run_memory.capture, grid_.tile_bytes)),
      previous_tiles_(ReuseOrAllocate(source.run_memory.tile_copy, grid_.tile_bytes * kTileCount)) {
}

CaptureRun::~CaptureRun() {
    source_.run_memory.capture = std::move(capture_);
    source_.run_memory.tile_copy = std::move(previous_tiles_);
}

PassOutcome CaptureRun::RunPass() {
    // Checked here as well as after each tile: a quiet screen captures none.
    if (control_.restart_requested->load() || FormatChanged()) {
        return PassOutcome::Restart;
    }
    uint16_t changed = source_.TakeChangedTiles(grid_);
    if (first_pass_) {
        changed = 0xFFFF;
    }
    if (changed == 0) {
        source_.WaitForChanges(kQuietWait, control_.wake);
        return PassOutcome::Completed;
    }
    const bool polling = !source_.TracksChanges();
    for (int row = 0; row < kTileRows; ++row) {
        for (int column = 0; column < kTileColumns; ++column) {
            const int tile_index = row * kTileColumns + column;
            // A polling scan yields once per tile row.
            if (polling && column == kTileColumns - 1) {
                std::this_thread::sleep_for(kRowPause);
            }
            const TileOutcome outcome =
                (changed & (1u << tile_index)) != 0 ? ScanTile(tile_index) : TileOutcome::Unchanged;
            if (outcome == TileOutcome::SendFailed) {
                return PassOutcome::SendFailed;
            }
            // A capture fails when the screen changed under it: start afresh.
            if (outcome == TileOutcome::CaptureFailed) {
                return PassOutcome::Restart;
            }
            if (control_.stop_requested->load()) {
                return PassOutcome::Stopped;
            }
            if (control_.restart_requested->load() || FormatChanged()) {
                return PassOutcome::Restart;
            }
        }
    }
    first_pass_ = false;
    return PassOutcome::Completed;
}

bool CaptureRun::FormatChanged() {
    const std::optional<ScreenFormat> now = source_.Format();
    return !now || *now != format_;
}

CaptureRun::TileOutcome CaptureRun::ScanTile(int tile_index) {
    uint8_t* previous = previous_tiles_->data() + grid_.tile_bytes * tile_index;
    // The console has nothing of this tile before the run's first pass: the
    // capture goes straight into the copy as sent, and all of it out.
    if (first_pass_) {
        if (!source_.CaptureTile(grid_, tile_index, previous)) {
            return TileOutcome::CaptureFailed;
        }
        if (control_.stop_requested->load()) {
            return TileOutcome::Unchanged;
        }
        return SendBand(tile_index, previous, 0, grid_.tile_height - 1) ? TileOutcome::Sent
                                                                        : TileOutcome::SendFailed;
    }
    // Only the rows that the screen says changed are captured and compared.
    const RowRange changed_rows = source_.ChangedRows(grid_, tile_index);
    if (!source_.CaptureRows(grid_, tile_index, changed_rows, capture_->data())) {
        return TileOutcome::CaptureFailed;
    }
    const std::optional<RowRange> rows =
        FindChangedRows(capture_->data(), previous, grid_, changed_rows);
    if (!rows || control_.stop_requested->load()) {
        return TileOutcome::Unchanged;
    }
    const size_t band_offset = static_cast<size_t>(rows->first) * grid_.row_stride;
    const size_t band_size = static_cast<size_t>(rows->last - rows->first + 1) * grid_.row_stride;
    memcpy(previous + band_offset, capture_->data() + band_offset, band_size);
    return SendBand(tile_index, capture_->data(), rows->first, rows->last)
               ? TileOutcome::Sent
               : TileOutcome::SendFailed;
}

bool CaptureRun::SendBand(int tile_index, const uint8_t* tile, int first_row, int last_row) {
    const int rows_per_update =
        std::max<int>(1, static_cast<int>(kMaxUncompressedBand / grid_.row_stride));
    for (int bottom = first_row; bottom <= last_row; bottom += rows_per_update) {
        const int top = std::min(last_row, bottom + rows_per_update - 1);
        const uint8_t* band = tile + static_cast<size_t>(bottom) * grid_.row_stride;
        const auto payload =
            compressor_.Compress(band, static_cast<size_t>(top - bottom + 1) * grid_.row_stride,
                                 {static_cast<size_t>(grid_.depth / 8), grid_.row_stride});
        if (!payload) {
            return false;
        }
        ScreenUpdateGeometry geometry{};
        geometry.x = static_cast<uint16_t>(grid_.TileX(tile_index));
        geometry.y = static_cast<uint16_t>(grid_.TileY(tile_index) + grid_.tile_height - top - 1);
        geometry.band_width = static_cast<uint16_t>(grid_.tile_width);
        geometry.band_height = static_cast<uint16_t>(top - bottom + 1);
        geometry.screen_width = static_cast<uint16_t>(grid_.screen_width);
        geometry.screen_height = static_cast<uint16_t>(grid_.screen_height);
        geometry.depth_code = DepthCode(grid_.depth);
        if (!send_(geometry, payload->data(), payload->size())) {
            return false;
        }
    }
    return true;
}

}  // namespace qvn::screen
