/*
 * Composes a sheet of three tiles in a two-column layout: two 1024 x 768 red screens and one 1920
 * x 1080 blue one. It checks the sheet's size, that the names are painted in tile order, and the
 * colours in each picture, on each frame corner and inside each name box.
 */
#include "admin/overview/contact_sheet.h"

#include <gtest/gtest.h>

#include <vector>

#include "admin/overview/testing/solid_frame_testing.h"

namespace qvn::admin {
namespace {

using testing::SolidFrame;

// Fills each name's box with one colour and keeps the names.
class BoxNamePainter : public NamePainter {
  public:
    // Stands in for a font: it records the name and fills the whole box with 0x000001, so the test
    // can find the box on the sheet.
    void DrawName(FrameBuffer& sheet, const WindowRect& box, std::string_view name) override {
        names.emplace_back(name);
        for (int y = box.top; y < box.top + box.height; ++y) {
            std::fill(sheet.Row(y) + box.left, sheet.Row(y) + box.left + box.width, 0x000001u);
        }
    }
    std::vector<std::string> names;
};

TEST(ContactSheet, EveryTileShowsItsScreenFramedWithItsNameBeneath) {
    const FrameBuffer red = SolidFrame(1024, 768, 0xFF0000);
    const FrameBuffer blue = SolidFrame(1920, 1080, 0x0000FF);
    const SheetTile tiles[] = {{&red, "lab-1"}, {&blue, "lab-2"}, {&red, "lab-3"}};
    const OverviewLayout layout = LayOutTiles(3, 160, 400, 12);  // two columns
    BoxNamePainter painter;
    const FrameBuffer sheet = ComposeContactSheet(layout, tiles, painter);

    ASSERT_EQ(sheet.Width(), layout.content.width);
    ASSERT_EQ(sheet.Height(), layout.content.height);
    EXPECT_EQ(painter.names, (std::vector<std::string>{"lab-1", "lab-2", "lab-3"}));
    for (size_t index = 0; index < 3; ++index) {
        const TileGeometry& tile = layout.tiles[index];
        const uint32_t colour = index == 1 ? 0x0000FF : 0xFF0000;
        // A point 80 right and 60 down inside each picture box shows that tile's screen colour;
        // only the second tile is blue.
        EXPECT_EQ(sheet.Pixel(tile.picture.left + 80, tile.picture.top + 60), colour);
        EXPECT_EQ(sheet.Pixel(tile.frame.left, tile.frame.top), kSheetFramePixel);
        // One pixel in from the name box's corner lies inside the painted box.
        EXPECT_EQ(sheet.Pixel(tile.name.left + 1, tile.name.top + 1), 0x000001u);
    }
    // The wide screen is letterboxed: white above its picture.
    const TileGeometry& wide = layout.tiles[1];
    EXPECT_EQ(sheet.Pixel(wide.picture.left + 80, wide.picture.top + 2), kWhitePixel);
    EXPECT_EQ(sheet.Pixel(0, 0), kWhitePixel);  // the spacing
}

}  // namespace
}  // namespace qvn::admin
