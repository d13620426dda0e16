/*
 * Lays out the overview's tiles and maps between screens, boxes and points. LayOutTiles turns a
 * tile count, zoom, view width and name-line height into columns, rows, content size and, for each
 * tile, its frame, picture box and name box. TileAt scans those frames to hit-test a point.
 * FitPicture scales a remote screen size into one picture box. A caller lays out first, then
 * hit-tests or fits against that layout.
 */
#include "admin/overview/tile_layout.h"

#include <algorithm>
#include <cstdint>

namespace qvn::admin {

int ClampZoom(int zoom) {
    return std::clamp(zoom, kSmallestThumbnailWidth, kLargestThumbnailWidth);
}

OverviewLayout LayOutTiles(int tile_count, int thumbnail_width, int view_width, int name_height) {
    const int picture_width = ClampZoom(thumbnail_width);
    // Integer 3/4 of the width: 320 gives 240, 250 gives 187.
    const int picture_height = picture_width * 3 / 4;
    const int tile_width = picture_width + 2 * kTileBorder;
    // Three borders stack vertically: above the picture, between picture and name, and below the
    // name.
    const int tile_height = picture_height + name_height + 3 * kTileBorder;
    OverviewLayout layout;
    if (tile_count <= 0) {
        return layout;
    }
    // For example, zoom 320 gives tile width 326, so (1400 - 8) / 334 = 4 columns.
    const int fitting = (view_width - kTileSpacing) / (tile_width + kTileSpacing);
    // Keeps at least one column when not even one tile fits, and no more columns than tiles.
    // tile_count is at least 1 here, so the clamp's bounds stay ordered.
    layout.columns = std::clamp(fitting, 1, tile_count);
    // Ceiling division: 7 tiles in 4 columns give 2 rows.
    layout.rows = (tile_count + layout.columns - 1) / layout.columns;
    layout.content = {kTileSpacing + layout.columns * (tile_width + kTileSpacing),
                      kTileSpacing + layout.rows * (tile_height + kTileSpacing)};
    layout.tiles.reserve(static_cast<size_t>(tile_count));
    for (int index = 0; index < tile_count; ++index) {
        // Row-major order: the index's remainder picks the column and its quotient picks the row.
        const int left = kTileSpacing + (index % layout.columns) * (tile_width + kTileSpacing);
        const int top = kTileSpacing + (index / layout.columns) * (tile_height + kTileSpacing);
        const WindowRect picture{left + kTileBorder, top + kTileBorder, picture_width,
                                 picture_height};
        layout.tiles.push_back({{left, top, tile_width, tile_height},
                                picture,
                                {picture.left, picture.top + picture_height + kTileBorder,
                                 picture_width, name_height}});
    }
    return layout;
}

WindowRect FitPicture(const WindowRect& box, Size remote) {
    // Any zero or negative size yields an empty rect at the box's corner rather than dividing by
    // zero.
    if (remote.width <= 0 || remote.height <= 0 || box.width <= 0 || box.height <= 0) {
        return {box.left, box.top, 0, 0};
    }
    // Compare box.width / remote.width with box.height / remote.height exactly.
    const bool width_bound =
        int64_t{box.width} * remote.height <= int64_t{box.height} * remote.width;
    // Products are taken in 64 bits so large sizes cannot overflow. For a 320x240 box and a
    // 1920x1080 screen, 345600 <= 460800, so the width binds and the height is 320*1080/1920 =
    // 180, centred 30 pixels down.
    const int width = width_bound
                          ? box.width
                          : static_cast<int>(int64_t{box.height} * remote.width / remote.height);
    const int height = width_bound
                           ? static_cast<int>(int64_t{box.width} * remote.height / remote.width)
                           : box.height;
    // The max keeps an extreme aspect ratio from rounding a side to zero.
    return {box.left + (box.width - width) / 2, box.top + (box.height - height) / 2,
            std::max(width, 1), std::max(height, 1)};
}

// Frames are half-open, so a point on a right or bottom edge belongs to no tile. The spacing
// between tiles also gives -1.
int TileAt(const OverviewLayout& layout, Point point) {
    for (size_t index = 0; index < layout.tiles.size(); ++index) {
        const WindowRect& frame = layout.tiles[index].frame;
        if (point.x >= frame.left && point.x < frame.left + frame.width && point.y >= frame.top &&
            point.y < frame.top + frame.height) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

}  // namespace qvn::admin
