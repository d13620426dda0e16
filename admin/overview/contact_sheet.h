// The whole room as one picture: every tile of the overview's layout with
// its screen scaled into the thumbnail box, a grey frame and the Host's name
// beneath, on white. The names are drawn by the caller's painter (a font
// needs the window system); the sheet is then a frame for WritePng.
//
//   FrameBuffer sheet = ComposeContactSheet(layout, tiles, painter);
//   int error = WritePng(sheet, "room.png");
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "admin/overview/tile_layout.h"
#include "admin/screen/frame_buffer.h"

namespace qvn::admin {

inline constexpr uint32_t kSheetFramePixel = 0x00808080;

struct SheetTile {
    const FrameBuffer* screen;  // never null
    std::string name;
};

class NamePainter {
  public:
    virtual ~NamePainter() = default;
    virtual void DrawName(FrameBuffer& sheet, const WindowRect& box, std::string_view name) = 0;
};

// One tile per layout tile, in order; tiles beyond the layout are left out.
FrameBuffer ComposeContactSheet(const OverviewLayout& layout, std::span<const SheetTile> tiles,
                                NamePainter& painter);

}  // namespace qvn::admin
