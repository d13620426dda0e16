// For tests: a screen held in memory that the scanner captures through
// ScreenSource, with changes drawn by the test and an optional record of
// which tiles they touched.
//
//   auto screen = std::make_shared<qvn::screen::FakeScreen>(1024, 768);
//   screen->Fill(0, 191, 1, 1, 0xFF0000);  // one pixel in the bottom row of tile 0
#pragma once

#include <stdint.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "host/screen/screen_source.h"
#include "host/screen/wire_pixels.h"

namespace qvn::screen {

struct Rectangle {
    int x, y, width, height;
};

// Every member takes guard_, so drawing, resizing and capturing from different threads do not
// interleave. Pixels are 32-bit values stored row by row, width_ to a row.
class FakeScreen {
  public:
    FakeScreen(int width, int height, uint32_t colour = 0)
        : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, colour) {}

    // Clips rows at the bottom edge and runs at the right edge, but records the rectangle
    // unclipped, since TakeChangedTiles only asks which tiles it overlaps.
    void Fill(int x, int y, int width, int height, uint32_t colour) {
        std::lock_guard<std::mutex> lock(guard_);
        for (int row = y; row < std::min(y + height, height_); ++row) {
            std::fill_n(pixels_.begin() + static_cast<ptrdiff_t>(row) * width_ + x,
                        std::min(width, width_ - x), colour);
        }
        changes_.push_back({x, y, width, height});
    }

    void Resize(int width, int height) {
        std::lock_guard<std::mutex> lock(guard_);
        width_ = width;
        height_ = height;
        // Refills the screen with one colour and records it as changed everywhere. A run built for
        // the old size then fails every capture.
        pixels_.assign(static_cast<size_t>(width) * height, 0x123456);
        changes_.push_back({0, 0, width, height});
    }

    // Captures at these depths take a few milliseconds longer.
    void SlowDown(std::set<int> depths) {
        std::lock_guard<std::mutex> lock(guard_);
        slow_depths_ = std::move(depths);
    }

    std::vector<uint32_t> Pixels() const {
        std::lock_guard<std::mutex> lock(guard_);
        return pixels_;
    }

    ScreenFormat Format() const {
        std::lock_guard<std::mutex> lock(guard_);
        return {width_, height_, 32};
    }

    // Sets bit n for tile n when any rectangle drawn since the last call overlaps it, using
    // half-open edges. It then forgets the rectangles, so each is reported once. Example: a 10 × 3
    // fill at x = 250 on 256-pixel tiles overlaps tiles 0 and 1 and gives 0x0003.
    uint16_t TakeChangedTiles(const TileGrid& grid) {
        std::lock_guard<std::mutex> lock(guard_);
        uint16_t changed = 0;
        for (const Rectangle& change : changes_) {
            for (int tile = 0; tile < kTileCount; ++tile) {
                const int x = grid.TileX(tile), y = grid.TileY(tile);
                if (change.x < x + grid.tile_width && x < change.x + change.width &&
                    change.y < y + grid.tile_height && y < change.y + change.height) {
                    changed |= static_cast<uint16_t>(1u << tile);
                }
            }
        }
        changes_.clear();
        return changed;
    }

    bool CaptureTile(const TileGrid& grid, int tile_index, uint8_t* tile_octets) {
        std::unique_lock<std::mutex> lock(guard_);
        // The sleep holds the lock, so drawing waits for it too.
        if (slow_depths_.count(grid.depth) != 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        const int x = grid.TileX(tile_index), y = grid.TileY(tile_index);
        // A grid made for another size writes nothing and fails the capture.
        if (grid.screen_width != width_ || grid.screen_height != height_) {
            return false;
        }
        // For a tile wholly past the screen these clamp to zero, and origin stays null. Otherwise
        // the source covers only the part of the tile on screen, with rows width_ × 4 octets
        // apart.
        const int width = std::clamp(width_ - x, 0, grid.tile_width);
        const int height = std::clamp(height_ - y, 0, grid.tile_height);
        const uint8_t* origin = nullptr;
        if (width > 0 && height > 0) {
            origin = reinterpret_cast<const uint8_t*>(pixels_.data() +
                                                      static_cast<size_t>(y) * width_ + x);
        }
        ConvertToWireRows(
            ScreenPixelLayout{}, {origin, width, height, static_cast<size_t>(width_) * 4},
            {tile_octets, grid.tile_width, grid.tile_height, grid.row_stride}, grid.depth);
        ++captures_;
        return true;
    }

    int Captures() const {
        std::lock_guard<std::mutex> lock(guard_);
        return captures_;
    }

  private:
    mutable std::mutex guard_;
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
    std::vector<Rectangle> changes_;
    std::set<int> slow_depths_;
    int captures_ = 0;
};

// A ScreenSource over a shared FakeScreen; tracks_changes false makes it a
// polling source that reports every tile on every pass.
class FakeScreenSource final : public ScreenSource {
  public:
    FakeScreenSource(std::shared_ptr<FakeScreen> screen, bool tracks_changes)
        : screen_(std::move(screen)), tracks_changes_(tracks_changes) {}

    std::optional<ScreenFormat> Format() override { return screen_->Format(); }
    uint16_t TakeChangedTiles(const TileGrid& grid) override {
        const uint16_t changed = screen_->TakeChangedTiles(grid);
        // The screen's changes are taken even when polling, so its list of rectangles is emptied
        // on every pass; a polling source then reports all 16 tiles.
        return tracks_changes_ ? changed : 0xFFFF;
    }
    bool TracksChanges() const override { return tracks_changes_; }
    void WaitForChanges(std::chrono::milliseconds limit,
                        const platform::WakeEvent* /*wake*/) override {
        // Ignores the wake event and sleeps at most 5 ms, so waits in tests stay short.
        std::this_thread::sleep_for(std::min(limit, std::chrono::milliseconds(5)));
    }
    bool CaptureTile(const TileGrid& grid, int tile_index, uint8_t* tile_octets) override {
        return screen_->CaptureTile(grid, tile_index, tile_octets);
    }

  private:
    std::shared_ptr<FakeScreen> screen_;
    bool tracks_changes_;
};

}  // namespace qvn::screen
