// The X display as the scanner's screen: tiles of the root window captured
// through shared memory (XShm), the changed tiles of a pass in one snapshot
// of the area they cover, changed areas learnt from the Damage
// extension (a changed tile is read again only over the rows they touch),
// size changes from the root window's ConfigureNotify. Without
// XShm the tiles travel in GetImage replies; without Damage every tile counts
// as changed on every pass.
//
//   std::unique_ptr<qvn::screen::X11ScreenSource> screen =
//   qvn::screen::X11ScreenSource::Open(nullptr); qvn::screen::TScreenScan_Thrd
//   scanner(qvn::screen::X11ScreenSourceFactory(), 2, send);
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <memory>
#include <string>

#include "host/screen/screen_scanner.h"
#include "host/screen/screen_source.h"
#include "host/screen/wire_pixels.h"
#include "host/screen/x_connection.h"

namespace qvn::screen {

class X11ScreenSource final : public ScreenSource {
  public:
    struct Options {
        bool use_damage = true;
        bool use_shared_memory = true;
    };

    // display_name nullptr: $DISPLAY. Empty when the display cannot be opened
    // or its root window is not a true-colour screen of 16 or 32 bits per
    // pixel.
    static std::unique_ptr<X11ScreenSource> Open(const char* display_name, Options options);
    static std::unique_ptr<X11ScreenSource> Open(const char* display_name) {
        return Open(display_name, Options{});
    }
    ~X11ScreenSource() override;

    std::optional<ScreenFormat> Format() override;
    uint16_t TakeChangedTiles(const TileGrid& grid) override;
    bool TracksChanges() const override { return damage_ != 0; }
    void WaitForChanges(std::chrono::milliseconds limit, const platform::WakeEvent* wake) override;
    void SnapshotTiles(const TileGrid& grid, uint16_t tiles) override;
    bool CaptureTile(const TileGrid& grid, int tile_index, uint8_t* tile_octets) override;
    RowRange ChangedRows(const TileGrid& grid, int tile_index) const override;
    bool CaptureRows(const TileGrid& grid, int tile_index, RowRange rows,
                     uint8_t* tile_octets) override;

  private:
    X11ScreenSource(XConnection connection, xcb_screen_t* screen);

    bool DescribePixels(xcb_screen_t* screen);
    bool AttachSharedMemory(size_t size);
    bool StartDamageTracking();
    void ReadEvents();
    size_t RowBytes(int width) const;
    // A tile's top-left corner on the screen and how much of it the screen
    // holds: fewer columns or rows at the far edges.
    struct TileArea {
        int x;
        int y;
        int width;
        int height;
    };
    TileArea VisibleArea(const TileGrid& grid, int tile_index) const;
    // Pixels of a screen rectangle, rows top-down; nullptr when it failed.
    const uint8_t* ReadRectangle(int x, int y, int width, int height);

    XConnection connection_;
    xcb_window_t root_;
    ScreenPixelLayout layout_;
    int scanline_pad_ = 32;
    int width_;
    int height_;

    // Shared memory segment: the server writes captures into it.
    uint32_t segment_ = 0;
    uint8_t* segment_address_ = nullptr;
    size_t segment_size_ = 0;
    // The last GetImage reply when there is no shared memory.
    XReply<xcb_get_image_reply_t> image_reply_;
    // The screen area of the last snapshot, in the segment or the reply;
    // empty (no pixels) when there is none to serve captures from.
    struct Snapshot {
        const uint8_t* pixels = nullptr;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        size_t row_bytes = 0;
    };
    Snapshot snapshot_;

    uint32_t damage_ = 0;
    uint32_t damage_region_ = 0;
    uint8_t damage_event_base_ = 0;
    bool damage_pending_ = false;
    // The stored rows of each tile that the last damage touched, for tiles
    // of this height; 0: not known, every row may have changed.
    std::array<RowRange, kTileCount> changed_rows_{};
    int changed_rows_tile_height_ = 0;
};

// Opens $DISPLAY afresh at every call.
ScreenSourceFactory X11ScreenSourceFactory(std::string display_name = "");

}  // namespace qvn::screen
