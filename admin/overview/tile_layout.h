// Where the overview draws its tiles: every tile is a thumbnail box of the
// zoom's width (160 to 640 pixels, 4:3) with the Host's name beneath, framed;
// tiles flow left to right and wrap to fill the window's width. The remote
// screen is scaled into its box keeping its proportions.
//
//   OverviewLayout layout = LayOutTiles(7, ClampZoom(320), 1000, 16);
//   WindowRect box = layout.tiles[3].picture;
//   int index = TileAt(layout, {x, y});   // -1 between tiles
#pragma once

#include <vector>

#include "admin/messages/work_area.h"
#include "admin/remote_screen/screen_geometry.h"

namespace qvn::admin {

inline constexpr int kSmallestThumbnailWidth = 160;
inline constexpr int kLargestThumbnailWidth = 640;
inline constexpr int kDefaultThumbnailWidth = 240;
// Around the picture inside the tile's frame, and between two tiles.
inline constexpr int kTileBorder = 3;
inline constexpr int kTileSpacing = 8;

// The thumbnail width a zoom value stands for: the zoom is the width, kept
// within 160..640.
int ClampZoom(int zoom);

struct TileGeometry {
    WindowRect frame;    // the whole tile, frame included
    WindowRect picture;  // the thumbnail box (thumbnail width x 3/4 of it)
    WindowRect name;     // the line beneath the picture
};

struct OverviewLayout {
    int columns = 0;
    int rows = 0;
    Size content;  // what the tiles cover, spacing around them included
    std::vector<TileGeometry> tiles;
};

// view_width: the width the tiles may fill; name_height: one line of the
// name's font. At least one column, however narrow the view.
OverviewLayout LayOutTiles(int tile_count, int thumbnail_width, int view_width, int name_height);

// The remote screen scaled into the box, proportions kept, centred; empty
// for an empty screen.
WindowRect FitPicture(const WindowRect& box, Size remote);

// The tile under the point, or -1.
int TileAt(const OverviewLayout& layout, Point point);

}  // namespace qvn::admin
