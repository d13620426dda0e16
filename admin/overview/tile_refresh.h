// When a tile of the overview is drawn again: only after its frame changed,
// and at most once a second, however fast the bands come. A new tile is
// drawn at once.
//
//   TileRefresh refresh;
//   refresh.FrameChanged();                 // a band was decoded
//   if (refresh.Due(now_ms)) { repaint(); }  // polled by the window's timer
#pragma once

#include <cstdint>
#include <optional>

namespace qvn::admin {

inline constexpr int64_t kTileRefreshMs = 1000;

class TileRefresh {
  public:
    void FrameChanged() { changed_ = true; }
    // True when the tile is to be drawn now; the drawing is then counted.
    bool Due(int64_t now_ms);

  private:
    bool changed_ = false;
    std::optional<int64_t> last_drawn_ms_;
};

}  // namespace qvn::admin
