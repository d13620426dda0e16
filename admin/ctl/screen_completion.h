// When a screenshot holds the whole screen. A Host sends its screen as a grid
// of 4 × 4 tiles, every tile in the first pass after StartScreen and after
// each restart (a new depth, a new screen size). A Host may leave rows of a
// tile unsent, so a screen that never gets every pixel is complete once every
// tile has come and the Host has then been quiet for a second; a Host that is
// merely slow, or pauses between two capture runs, has tiles still to come
// and is waited for.
//
//   ScreenCompletion completion;
//   completion.Reset(1366, 770);                 // the frame has this size now
//   completion.BandApplied(decoded.changed, now_ms);
//   if (completion.Complete(now_ms)) { /* write the picture */ }
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "admin/screen/screen_decoder.h"

namespace qvn::admin {

class ScreenCompletion {
  public:
    // A new frame of this size: nothing of it has come yet.
    void Reset(int width, int height);
    // A band of the asked depth was decoded into this area of the frame.
    void BandApplied(const ChangedArea& area, int64_t now_ms);

    // Every pixel has come, or every tile has and the Host has gone quiet.
    bool Complete(int64_t now_ms) const;
    // When Complete could next become true by silence alone; none while
    // tiles are still to come.
    std::optional<int64_t> QuietDeadline() const;

  private:
    bool EveryTileSeen() const;

    int width_ = 0;
    int height_ = 0;
    std::vector<bool> covered_;
    size_t covered_count_ = 0;
    // One bit per block of a 4 × 4 grid over the frame.
    uint32_t blocks_seen_ = 0;
    uint32_t blocks_on_screen_ = 0;
    int block_width_ = 1;
    int block_height_ = 1;
    int64_t last_band_ms_ = 0;
};

}  // namespace qvn::admin
