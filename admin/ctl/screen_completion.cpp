#include "admin/ctl/screen_completion.h"

#include <algorithm>

namespace qvn::admin {
namespace {

// A Host that leaves unchanged rows unsent has sent its screen once no band
// has come for this long after its last tile.
constexpr int64_t kQuietScreenMs = 1000;
constexpr int kTilesPerSide = 4;

// A Host's tile extent is the screen's quarter rounded either way. Over
// blocks of the quarter rounded up, no tile reaches a block after its own,
// and a whole tile reaches its own (on screens of more than 16 pixels): a
// block is seen once the Host has come as far as its tile.
int BlockExtent(int screen_extent) {
    return std::max(1, (screen_extent + kTilesPerSide - 1) / kTilesPerSide);
}

}  // namespace

void ScreenCompletion::Reset(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    covered_.assign(size_t(width_) * size_t(height_), false);
    covered_count_ = 0;
    blocks_seen_ = 0;
    block_width_ = BlockExtent(width_);
    block_height_ = BlockExtent(height_);
    blocks_on_screen_ = 0;
    for (int row = 0; row < kTilesPerSide && row * block_height_ < height_; ++row) {
        for (int column = 0; column < kTilesPerSide && column * block_width_ < width_; ++column) {
            blocks_on_screen_ |= 1u << (row * kTilesPerSide + column);
        }
    }
}

void ScreenCompletion::BandApplied(const ChangedArea& area, int64_t now_ms) {
    const int left = std::max(0, area.left);
    const int top = std::max(0, area.top);
    const int right = std::min(width_, area.left + area.width);
    const int bottom = std::min(height_, area.top + area.height);
    if (left >= right || top >= bottom) {
        return;
    }
    last_band_ms_ = now_ms;
    for (int row = top / block_height_; row <= (bottom - 1) / block_height_; ++row) {
        for (int column = left / block_width_; column <= (right - 1) / block_width_; ++column) {
            blocks_seen_ |= 1u << (row * kTilesPerSide + column);
        }
    }
    for (int y = top; y < bottom; ++y) {
        const size_t row = size_t(y) * size_t(width_);
        for (int x = left; x < right; ++x) {
            if (!covered_[row + size_t(x)]) {
                covered_[row + size_t(x)] = true;
                ++covered_count_;
            }
        }
    }
}

bool ScreenCompletion::EveryTileSeen() const {
    return blocks_on_screen_ != 0 && (blocks_seen_ & blocks_on_screen_) == blocks_on_screen_;
}

bool ScreenCompletion::Complete(int64_t now_ms) const {
    if (!EveryTileSeen()) {
        return false;
    }
    return covered_count_ == covered_.size() || now_ms - last_band_ms_ >= kQuietScreenMs;
}

std::optional<int64_t> ScreenCompletion::QuietDeadline() const {
    return EveryTileSeen() ? std::optional(last_band_ms_ + kQuietScreenMs) : std::nullopt;
}

}  // namespace qvn::admin
