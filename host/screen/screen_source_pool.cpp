#include "host/screen/screen_source_pool.h"

#include <string.h>

#include "host/screen/depth_choice.h"

namespace qvn::screen {

std::unique_ptr<ScreenSource> OpenWarmSource(const ScreenSourceFactory& open_source) {
    std::unique_ptr<ScreenSource> source = open_source();
    const std::optional<ScreenFormat> format =
        source ? source->Format() : std::optional<ScreenFormat>();
    if (!format) {
        return nullptr;
    }
    // Memory for runs at the deepest depth, touched once here: the screen
    // writes a whole tile into the capture memory, and the copy's pages
    // come in. The depth timing then reuses the capture memory.
    const TileGrid grid = MakeTileGrid(*format, 32);
    RunMemory& memory = source->run_memory;
    memory.capture = std::make_unique<LargeBuffer>(grid.tile_bytes);
    source->CaptureTile(grid, 0, memory.capture->data());
    memory.tile_copy = std::make_unique<LargeBuffer>(grid.tile_bytes * kTileCount);
    memset(memory.tile_copy->data(), 0, memory.tile_copy->size());
    // Timed now and kept with the source for every console's choice.
    ChooseDepth(*source, *format, kPlatformNtFamily);
    return source;
}

ScreenSourcePool::ScreenSourcePool(ScreenSourceFactory open_source)
    : open_source_(std::move(open_source)) {}

ScreenSourcePool::~ScreenSourcePool() {
    if (warm_up_.joinable()) {
        warm_up_.join();
    }
}

void ScreenSourcePool::WarmUp() {
    if (warm_up_.joinable()) {
        return;
    }
    warm_up_ = std::thread([this] { Return(OpenWarmSource(open_source_)); });
}

std::unique_ptr<ScreenSource> ScreenSourcePool::Take() {
    std::unique_ptr<ScreenSource> source;
    {
        std::lock_guard<std::mutex> lock(guard_);
        source = std::move(kept_);
    }
    if (source && source->Format()) {
        return source;
    }
    source.reset();
    return open_source_();
}

void ScreenSourcePool::Return(std::unique_ptr<ScreenSource> source) {
    if (!source || !source->Format()) {
        return;
    }
    std::lock_guard<std::mutex> lock(guard_);
    if (!kept_) {
        kept_ = std::move(source);
    }
}

}  // namespace qvn::screen
