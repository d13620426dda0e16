/*
 * Reports a redraw only for a pending change, at most once per kTileRefreshMs.
 */
#include "admin/overview/tile_refresh.h"

namespace qvn::admin {

bool TileRefresh::Due(int64_t now_ms) {
    if (!changed_ || (last_drawn_ms_ && now_ms - *last_drawn_ms_ < kTileRefreshMs)) {
        return false;
    }
    changed_ = false;
    last_drawn_ms_ = now_ms;
    return true;
}

}  // namespace qvn::admin
