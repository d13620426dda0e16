/*
 * Builds the contact sheet by walking the overview layout and the tiles in step. For each pair it
 * draws a one-pixel frame, the screen scaled to fit the picture box, and the name through the
 * caller's painter. All of this goes onto a fresh sheet the size of the layout's content.
 */
#include "admin/overview/contact_sheet.h"

#include <algorithm>

#include "admin/overview/thumbnail.h"

namespace qvn::admin {
namespace {

// Outlines the frame one pixel wide; its right and bottom edges are its last pixels, left + width
// - 1 and top + height - 1.
void DrawFrame(FrameBuffer& sheet, const WindowRect& frame) {
    const int right = frame.left + frame.width - 1;
    const int bottom = frame.top + frame.height - 1;
    for (int x = frame.left; x <= right; ++x) {
        sheet.Row(frame.top)[x] = kSheetFramePixel;
        sheet.Row(bottom)[x] = kSheetFramePixel;
    }
    for (int y = frame.top; y <= bottom; ++y) {
        sheet.Row(y)[frame.left] = kSheetFramePixel;
        sheet.Row(y)[right] = kSheetFramePixel;
    }
}

}  // namespace

FrameBuffer ComposeContactSheet(const OverviewLayout& layout, std::span<const SheetTile> tiles,
                                NamePainter& painter) {
    FrameBuffer sheet;
    sheet.Resize(layout.content.width, layout.content.height);
    // The shorter list sets the count, so extra tiles or extra layout places are skipped.
    const size_t count = std::min(tiles.size(), layout.tiles.size());
    for (size_t index = 0; index < count; ++index) {
        const TileGeometry& tile = layout.tiles[index];
        const FrameBuffer& screen = *tiles[index].screen;
        DrawFrame(sheet, tile.frame);
        // FitPicture fits the screen's own size into the picture box, so a screen of another
        // shape, as the test's wide one, leaves white bands.
        DrawScaled(screen, sheet, FitPicture(tile.picture, {screen.Width(), screen.Height()}));
        painter.DrawName(sheet, tile.name, tiles[index].name);
    }
    return sheet;
}

}  // namespace qvn::admin
