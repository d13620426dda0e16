/*
 * Checks the tile layout against a 1400-pixel view. A table of host counts and zooms fixes the
 * expected columns and rows. Every tile must sit inside the content and its frame, follow row
 * order, not overlap its predecessor and be found by TileAt at its centre. Further cases cover
 * zoom clamping, the one-column floor for a narrow view, and FitPicture's centring for 4:3, wide
 * and tall screens.
 */
#include "admin/overview/tile_layout.h"

#include <gtest/gtest.h>

namespace qvn::admin {
namespace {

constexpr int kViewWidth = 1400;
constexpr int kNameHeight = 16;

// Edges are inclusive, so a rect touching the outer edge still counts as inside.
bool Inside(const WindowRect& inner, const WindowRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top &&
           inner.left + inner.width <= outer.left + outer.width &&
           inner.top + inner.height <= outer.top + outer.height;
}

// The comparisons are strict, so rects that only share an edge do not overlap.
bool Overlap(const WindowRect& a, const WindowRect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

TEST(TileLayout, TilesFlowToFillTheWidthAtEveryZoom) {
    struct Case {
        int hosts;
        int zoom;
        int columns;
        int rows;
    };
    // Worked rows: at 160 a tile is 166 wide and (1400 - 8) / 174 = 8 columns fit, so 7 hosts stay
    // in 7 columns and 30 hosts take 4 rows. At 640, 1392 / 654 = 2 columns, so 30 hosts take 15
    // rows.
    const Case cases[] = {
        {1, 160, 1, 1},  {1, 320, 1, 1},  {1, 640, 1, 1},    //
        {7, 160, 7, 1},  {7, 320, 4, 2},  {7, 640, 2, 4},    //
        {30, 160, 8, 4}, {30, 320, 4, 8}, {30, 640, 2, 15},  //
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.hosts << " hosts at " << test.zoom);
        const OverviewLayout layout = LayOutTiles(test.hosts, test.zoom, kViewWidth, kNameHeight);
        EXPECT_EQ(layout.columns, test.columns);
        EXPECT_EQ(layout.rows, test.rows);
        ASSERT_EQ(layout.tiles.size(), size_t(test.hosts));
        EXPECT_LE(layout.content.width, kViewWidth);
        const WindowRect content{0, 0, layout.content.width, layout.content.height};
        for (size_t index = 0; index < layout.tiles.size(); ++index) {
            const TileGeometry& tile = layout.tiles[index];
            EXPECT_EQ(tile.picture.width, test.zoom);
            EXPECT_EQ(tile.picture.height, test.zoom * 3 / 4);
            EXPECT_TRUE(Inside(tile.frame, content));
            EXPECT_TRUE(Inside(tile.picture, tile.frame));
            EXPECT_TRUE(Inside(tile.name, tile.frame));
            EXPECT_GE(tile.name.top, tile.picture.top + tile.picture.height);
            EXPECT_EQ(tile.name.height, kNameHeight);
            // Left to right, then the next row.
            const TileGeometry& first = layout.tiles[index - index % size_t(test.columns)];
            EXPECT_EQ(tile.frame.top, first.frame.top);
            if (index > 0) {
                // Only consecutive tiles are compared; the shared row tops and the content bounds
                // cover the rest.
                EXPECT_FALSE(Overlap(tile.frame, layout.tiles[index - 1].frame));
            }
            const Point centre{tile.frame.left + tile.frame.width / 2,
                               tile.frame.top + tile.frame.height / 2};
            EXPECT_EQ(TileAt(layout, centre), int(index));
        }
    }
}

TEST(TileLayout, ZoomIsKeptWithinTheThumbnailWidthsAndANarrowViewKeepsOneColumn) {
    EXPECT_EQ(ClampZoom(100), 160);
    EXPECT_EQ(ClampZoom(400), 400);
    EXPECT_EQ(ClampZoom(5000), 640);
    // (50 - 8) / 334 is 0 columns, which the clamp raises to one column of three rows.
    const OverviewLayout narrow = LayOutTiles(3, 320, 50, kNameHeight);
    EXPECT_EQ(narrow.columns, 1);
    EXPECT_EQ(narrow.rows, 3);
    EXPECT_TRUE(LayOutTiles(0, 320, kViewWidth, kNameHeight).tiles.empty());
    // (1,1) lies in the 8-pixel spacing left of and above the first tile.
    EXPECT_EQ(TileAt(narrow, {1, 1}), -1);  // the spacing around the tiles
}

TEST(TileLayout, TheScreenKeepsItsProportionsInTheBox) {
    const WindowRect box{10, 20, 320, 240};
    EXPECT_EQ(FitPicture(box, {1024, 768}), (WindowRect{10, 20, 320, 240}));
    // The wide screen keeps the full width: 1920x1080 scaled to width 320 is 180 high, centred 30
    // pixels down at top 50.
    EXPECT_EQ(FitPicture(box, {1920, 1080}), (WindowRect{10, 50, 320, 180}));
    // The tall screen binds on height: 240*768/1024 = 180 wide, centred 70 pixels in at left 80.
    EXPECT_EQ(FitPicture(box, {768, 1024}), (WindowRect{80, 20, 180, 240}));
    EXPECT_EQ(FitPicture(box, {0, 0}).width, 0);
}

}  // namespace
}  // namespace qvn::admin
