#include "host/screen/x11_screen_source.h"

#include <poll.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <xcb/damage.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <thread>

namespace qvn::screen {
namespace {

bool ExtensionPresent(xcb_connection_t* connection, xcb_extension_t* extension) {
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, extension);
    return data != nullptr && data->present != 0;
}

const xcb_visualtype_t* FindVisual(xcb_screen_t* screen) {
    for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0;
         xcb_depth_next(&depths)) {
        for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data);
             visuals.rem > 0; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen->root_visual) {
                return visuals.data;
            }
        }
    }
    return nullptr;
}

// After a quiet screen changes, the pass waits this long: an application
// draws a frame in several requests (erase, then draw), and one pass then
// sends the frame once instead of its half-drawn state first.
constexpr auto kSettleTime = std::chrono::milliseconds(3);

bool Intersects(int left, int top, int width, int height, const xcb_rectangle_t& rectangle) {
    return rectangle.x < left + width && left < rectangle.x + rectangle.width &&
           rectangle.y < top + height && top < rectangle.y + rectangle.height;
}

}  // namespace

X11ScreenSource::X11ScreenSource(XConnection connection, xcb_screen_t* screen)
    : connection_(std::move(connection)),
      root_(screen->root),
      width_(screen->width_in_pixels),
      height_(screen->height_in_pixels) {}

X11ScreenSource::~X11ScreenSource() {
    if (segment_address_ != nullptr) {
        shmdt(segment_address_);
    }
}

std::unique_ptr<X11ScreenSource> X11ScreenSource::Open(const char* display_name, Options options) {
    int screen_number = 0;
    XConnection connection = ConnectToDisplay(display_name, &screen_number);
    if (!connection) {
        return nullptr;
    }
    xcb_screen_t* screen = ScreenOfConnection(connection.get(), screen_number);
    if (screen == nullptr) {
        return nullptr;
    }
    std::unique_ptr<X11ScreenSource> source(new X11ScreenSource(std::move(connection), screen));
    if (!source->DescribePixels(screen)) {
        return nullptr;
    }
    if (options.use_shared_memory) {
        // Room for the largest tile a grid of this screen can have: a larger
        // segment costs a page fault per page at every capture run's start,
        // more than the requests it would save.
        source->AttachSharedMemory(source->RowBytes(TileExtent(source->width_)) *
                                   TileExtent(source->height_));
    }
    if (options.use_damage) {
        source->StartDamageTracking();
    }
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(source->connection_.get(), source->root_, XCB_CW_EVENT_MASK,
                                 &events);
    xcb_flush(source->connection_.get());
    return source;
}

bool X11ScreenSource::DescribePixels(xcb_screen_t* screen) {
    const xcb_visualtype_t* visual = FindVisual(screen);
    if (visual == nullptr || (visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR &&
                              visual->_class != XCB_VISUAL_CLASS_DIRECT_COLOR)) {
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection_.get());
    for (xcb_format_iterator_t formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0;
         xcb_format_next(&formats)) {
        if (formats.data->depth == screen->root_depth) {
            layout_.bits_per_pixel = formats.data->bits_per_pixel;
            scanline_pad_ = formats.data->scanline_pad;
        }
    }
    layout_.most_significant_first = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    layout_.red_mask = visual->red_mask;
    layout_.green_mask = visual->green_mask;
    layout_.blue_mask = visual->blue_mask;
    return (layout_.bits_per_pixel == 16 || layout_.bits_per_pixel == 32) && scanline_pad_ >= 8;
}

// Without shared memory (a display on another computer, or no XShm) the
// captures come in GetImage replies.
bool X11ScreenSource::AttachSharedMemory(size_t size) {
    xcb_connection_t* connection = connection_.get();
    if (!ExtensionPresent(connection, &xcb_shm_id)) {
        return false;
    }
    const int identifier = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (identifier < 0) {
        return false;
    }
    void* address = shmat(identifier, nullptr, 0);
    const uint32_t segment = xcb_generate_id(connection);
    XReply<xcb_generic_error_t> error;
    if (address != reinterpret_cast<void*>(-1)) {
        error.reset(xcb_request_check(connection,
                                      xcb_shm_attach_checked(connection, segment, identifier, 0)));
    }
    // The segment goes away once both sides have detached.
    shmctl(identifier, IPC_RMID, nullptr);
    if (address == reinterpret_cast<void*>(-1)) {
        return false;
    }
    if (error) {
        shmdt(address);
        return false;
    }
    // One call maps every page of the segment here: reading a capture would
    // otherwise take a page fault per page, at each capture run's start.
    // Only advice: older kernels refuse it and the faults come as before.
    madvise(address, size, MADV_POPULATE_WRITE);
    segment_ = segment;
    segment_address_ = static_cast<uint8_t*>(address);
    segment_size_ = size;
    return true;
}

bool X11ScreenSource::StartDamageTracking() {
    xcb_connection_t* connection = connection_.get();
    if (!ExtensionPresent(connection, &xcb_damage_id) ||
        !ExtensionPresent(connection, &xcb_xfixes_id)) {
        return false;
    }
    XReply<xcb_xfixes_query_version_reply_t> fixes(xcb_xfixes_query_version_reply(
        connection, xcb_xfixes_query_version(connection, 2, 0), nullptr));
    XReply<xcb_damage_query_version_reply_t> damage(xcb_damage_query_version_reply(
        connection, xcb_damage_query_version(connection, 1, 1), nullptr));
    if (!fixes || fixes->major_version < 2 || !damage) {
        return false;
    }
    damage_event_base_ = xcb_get_extension_data(connection, &xcb_damage_id)->first_event;
    damage_region_ = xcb_generate_id(connection);
    xcb_xfixes_create_region(connection, damage_region_, 0, nullptr);
    damage_ = xcb_generate_id(connection);
    xcb_damage_create(connection, damage_, root_, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    damage_pending_ = true;
    return true;
}

void X11ScreenSource::ReadEvents() {
    while (XReply<xcb_generic_event_t> event{xcb_poll_for_event(connection_.get())}) {
        const uint8_t type = event->response_type & 0x7F;
        if (damage_ != 0 && type == damage_event_base_ + XCB_DAMAGE_NOTIFY) {
            damage_pending_ = true;
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            const auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event.get());
            if (configure->window == root_) {
                width_ = configure->width;
                height_ = configure->height;
            }
        }
    }
}

// Rows of a ZPixmap image are padded to the format's scanline pad.
size_t X11ScreenSource::RowBytes(int width) const {
    const size_t pad = static_cast<size_t>(scanline_pad_);
    return (static_cast<size_t>(width) * layout_.bits_per_pixel + pad - 1) / pad * (pad / 8);
}

// Reading the events first notices a size change, and a display that went
// away while the source was not in use.
std::optional<ScreenFormat> X11ScreenSource::Format() {
    ReadEvents();
    if (xcb_connection_has_error(connection_.get()) != 0) {
        return std::nullopt;
    }
    return ScreenFormat{width_, height_, layout_.bits_per_pixel};
}

// The damage collected so far moves into a region that is read back; what
// is drawn after that raises a new notification.
uint16_t X11ScreenSource::TakeChangedTiles(const TileGrid& grid) {
    snapshot_ = {};
    changed_rows_tile_height_ = 0;
    ReadEvents();
    if (damage_ == 0) {
        return 0xFFFF;
    }
    if (!damage_pending_) {
        return 0;
    }
    damage_pending_ = false;
    xcb_connection_t* connection = connection_.get();
    xcb_damage_subtract(connection, damage_, XCB_NONE, damage_region_);
    XReply<xcb_xfixes_fetch_region_reply_t> region(xcb_xfixes_fetch_region_reply(
        connection, xcb_xfixes_fetch_region(connection, damage_region_), nullptr));
    if (!region) {
        return 0xFFFF;
    }
    const xcb_rectangle_t* rectangles = xcb_xfixes_fetch_region_rectangles(region.get());
    const int count = xcb_xfixes_fetch_region_rectangles_length(region.get());
    uint16_t changed = 0;
    for (int tile = 0; tile < kTileCount; ++tile) {
        const int tile_top = grid.TileY(tile);
        const int visible_rows = VisibleArea(grid, tile).height;
        // The tile's screen rows, counted from its top, that the damage touches.
        int top = visible_rows;
        int bottom = -1;
        for (int index = 0; index < count; ++index) {
            const xcb_rectangle_t& rectangle = rectangles[index];
            if (Intersects(grid.TileX(tile), tile_top, grid.tile_width, grid.tile_height,
                           rectangle)) {
                changed |= static_cast<uint16_t>(1u << tile);
                top = std::min(top, std::max(0, rectangle.y - tile_top));
                bottom = std::min(visible_rows - 1,
                                  std::max(bottom, rectangle.y + rectangle.height - 1 - tile_top));
            }
        }
        changed_rows_[tile] =
            top <= bottom ? RowRange{grid.tile_height - 1 - bottom, grid.tile_height - 1 - top}
                          : RowRange{0, grid.tile_height - 1};
    }
    changed_rows_tile_height_ = grid.tile_height;
    return changed;
}

RowRange X11ScreenSource::ChangedRows(const TileGrid& grid, int tile_index) const {
    if (changed_rows_tile_height_ != grid.tile_height || tile_index < 0 ||
        tile_index >= kTileCount) {
        return ScreenSource::ChangedRows(grid, tile_index);
    }
    return changed_rows_[tile_index];
}

void X11ScreenSource::WaitForChanges(std::chrono::milliseconds limit,
                                     const platform::WakeEvent* wake) {
    ReadEvents();
    if (damage_pending_ || damage_ == 0) {
        return;
    }
    xcb_flush(connection_.get());
    pollfd ready[2] = {{xcb_get_file_descriptor(connection_.get()), POLLIN, 0},
                       {wake != nullptr ? wake->Descriptor() : -1, POLLIN, 0}};
    if (poll(ready, wake != nullptr ? 2 : 1, static_cast<int>(limit.count())) <= 0) {
        return;
    }
    if (ready[1].revents != 0) {
        wake->Drain();
        return;
    }
    std::this_thread::sleep_for(kSettleTime);
}

const uint8_t* X11ScreenSource::ReadRectangle(int x, int y, int width, int height) {
    xcb_connection_t* connection = connection_.get();
    const size_t size = RowBytes(width) * height;
    if (segment_address_ != nullptr) {
        if (size > segment_size_) {
            return nullptr;
        }
        XReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
            connection,
            xcb_shm_get_image(connection, root_, static_cast<int16_t>(x), static_cast<int16_t>(y),
                              static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0),
            nullptr));
        return reply ? segment_address_ : nullptr;
    }
    image_reply_.reset(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), ~0u),
        nullptr));
    if (!image_reply_ ||
        static_cast<size_t>(xcb_get_image_data_length(image_reply_.get())) < size) {
        return nullptr;
    }
    return xcb_get_image_data(image_reply_.get());
}

void X11ScreenSource::SnapshotTiles(const TileGrid& grid, uint16_t tiles) {
    snapshot_ = {};
    const int screen_width = std::min(width_, grid.screen_width);
    const int screen_height = std::min(height_, grid.screen_height);
    int left = screen_width, top = screen_height, right = 0, bottom = 0;
    for (int tile = 0; tile < kTileCount; ++tile) {
        if ((tiles & (1u << tile)) != 0) {
            left = std::min(left, grid.TileX(tile));
            top = std::min(top, grid.TileY(tile));
            right = std::max(right, std::min(grid.TileX(tile) + grid.tile_width, screen_width));
            bottom = std::max(bottom, std::min(grid.TileY(tile) + grid.tile_height, screen_height));
        }
    }
    if (right <= left || bottom <= top) {
        return;
    }
    const uint8_t* pixels = ReadRectangle(left, top, right - left, bottom - top);
    if (pixels != nullptr) {
        snapshot_ = {pixels, left, top, right - left, bottom - top, RowBytes(right - left)};
    }
}

X11ScreenSource::TileArea X11ScreenSource::VisibleArea(const TileGrid& grid, int tile_index) const {
    const int x = grid.TileX(tile_index);
    const int y = grid.TileY(tile_index);
    return {x, y, std::clamp(std::min(width_, grid.screen_width) - x, 0, grid.tile_width),
            std::clamp(std::min(height_, grid.screen_height) - y, 0, grid.tile_height)};
}

bool X11ScreenSource::CaptureTile(const TileGrid& grid, int tile_index, uint8_t* tile_octets) {
    const auto [x, y, width, height] = VisibleArea(grid, tile_index);
    const uint8_t* pixels = nullptr;
    size_t row_bytes = RowBytes(width);
    if (width > 0 && height > 0) {
        const Snapshot& shot = snapshot_;
        if (shot.pixels != nullptr && x >= shot.x && y >= shot.y &&
            x + width <= shot.x + shot.width && y + height <= shot.y + shot.height) {
            pixels = shot.pixels + size_t(y - shot.y) * shot.row_bytes +
                     size_t(x - shot.x) * size_t(layout_.bits_per_pixel / 8);
            row_bytes = shot.row_bytes;
        } else {
            // A read of its own overwrites the snapshot's pixels.
            snapshot_ = {};
            pixels = ReadRectangle(x, y, width, height);
            if (pixels == nullptr) {
                return false;
            }
        }
    }
    ConvertToWireRows(layout_, {pixels, width, height, row_bytes},
                      {tile_octets, grid.tile_width, grid.tile_height, grid.row_stride},
                      grid.depth);
    return true;
}

bool X11ScreenSource::CaptureRows(const TileGrid& grid, int tile_index, RowRange rows,
                                  uint8_t* tile_octets) {
    const auto [x, y, width, height] = VisibleArea(grid, tile_index);
    // The stored rows as the tile's screen rows, counted from its top.
    const int top = grid.tile_height - 1 - rows.last;
    const int bottom = grid.tile_height - 1 - rows.first;
    if (width == 0 || top < 0 || top > bottom || bottom >= height) {
        return CaptureTile(grid, tile_index, tile_octets);
    }
    // A read of its own overwrites the snapshot's pixels.
    snapshot_ = {};
    const int count = bottom - top + 1;
    const uint8_t* pixels = ReadRectangle(x, y + top, width, count);
    if (pixels == nullptr) {
        return false;
    }
    ConvertToWireRows(layout_, {pixels, width, count, RowBytes(width)},
                      {tile_octets + static_cast<size_t>(rows.first) * grid.row_stride,
                       grid.tile_width, count, grid.row_stride},
                      grid.depth);
    return true;
}

ScreenSourceFactory X11ScreenSourceFactory(std::string display_name) {
    return [display_name]() -> std::unique_ptr<ScreenSource> {
        return X11ScreenSource::Open(display_name.empty() ? nullptr : display_name.c_str());
    };
}

}  // namespace qvn::screen
