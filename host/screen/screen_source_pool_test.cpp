#include "host/screen/screen_source_pool.h"

#include <gtest/gtest.h>

#include "host/screen/depth_choice.h"
#include "host/screen/fake_screen.h"

namespace qvn::screen {
namespace {

// A source over a fake screen that the test can take away.
class LosableSource final : public ScreenSource {
  public:
    LosableSource(std::shared_ptr<FakeScreen> screen, std::shared_ptr<std::atomic<bool>> lost)
        : inner_(std::move(screen), true), lost_(std::move(lost)) {}

    std::optional<ScreenFormat> Format() override {
        return *lost_ ? std::nullopt : inner_.Format();
    }
    uint16_t TakeChangedTiles(const TileGrid& grid) override {
        return inner_.TakeChangedTiles(grid);
    }
    bool TracksChanges() const override { return true; }
    void WaitForChanges(std::chrono::milliseconds limit, const platform::WakeEvent* wake) override {
        inner_.WaitForChanges(limit, wake);
    }
    bool CaptureTile(const TileGrid& grid, int tile_index, uint8_t* tile_octets) override {
        return !*lost_ && inner_.CaptureTile(grid, tile_index, tile_octets);
    }

  private:
    FakeScreenSource inner_;
    std::shared_ptr<std::atomic<bool>> lost_;
};

struct CountingFactory {
    std::shared_ptr<FakeScreen> screen = std::make_shared<FakeScreen>(1024, 768, 0x336699);
    std::shared_ptr<std::atomic<bool>> lost = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<int>> opened = std::make_shared<std::atomic<int>>(0);

    ScreenSourceFactory Factory() const {
        return [screen = screen, lost = lost, opened = opened]() -> std::unique_ptr<ScreenSource> {
            ++*opened;
            return std::make_unique<LosableSource>(screen, lost);
        };
    }
};

TEST(ScreenSourcePoolTest, AReturnedSourceServesTheNextRunAndALostOneIsClosed) {
    CountingFactory screens;
    ScreenSourcePool pool(screens.Factory());

    std::unique_ptr<ScreenSource> first = pool.Take();
    ScreenSource* const kept = first.get();
    pool.Return(std::move(first));
    std::unique_ptr<ScreenSource> again = pool.Take();
    EXPECT_EQ(again.get(), kept);
    EXPECT_EQ(*screens.opened, 1);

    // A second console meanwhile gets a source of its own; only one is kept.
    std::unique_ptr<ScreenSource> other = pool.Take();
    EXPECT_NE(other.get(), kept);
    pool.Return(std::move(again));
    pool.Return(std::move(other));
    std::unique_ptr<ScreenSource> kept_again = pool.Take();
    EXPECT_EQ(kept_again.get(), kept);
    EXPECT_EQ(*screens.opened, 2);

    // Neither a source whose screen went away while kept nor one returned
    // after its screen went away serves another run.
    pool.Return(std::move(kept_again));
    *screens.lost = true;
    std::unique_ptr<ScreenSource> after_loss = pool.Take();
    EXPECT_EQ(*screens.opened, 3);
    pool.Return(std::move(after_loss));
    *screens.lost = false;
    EXPECT_TRUE(pool.Take());
    EXPECT_EQ(*screens.opened, 4);
}

TEST(ScreenSourcePoolTest, AWarmSourceComesWithTimingsAndMemoryForTheDeepestRun) {
    CountingFactory screens;
    const std::unique_ptr<ScreenSource> source = OpenWarmSource(screens.Factory());
    ASSERT_TRUE(source);
    const ScreenFormat format = screens.screen->Format();
    const RunMemory& memory = source->run_memory;
    ASSERT_TRUE(memory.depth_timings);
    EXPECT_EQ(memory.depth_timings->format, format);
    const TileGrid deepest = MakeTileGrid(format, 32);
    ASSERT_TRUE(memory.capture && memory.tile_copy);
    EXPECT_GE(memory.capture->size(), deepest.tile_bytes);
    EXPECT_GE(memory.tile_copy->size(), deepest.tile_bytes * kTileCount);

    // The timings serve every console without capturing again.
    const int captures = screens.screen->Captures();
    ChooseDepth(*source, format, 1);
    ChooseDepth(*source, format, kPlatformNtFamily);
    EXPECT_EQ(screens.screen->Captures(), captures);

    // Timing a source leaves it the capture memory of a run at the deepest
    // depth, so the run allocates none of its own.
    const std::unique_ptr<ScreenSource> fresh = screens.Factory()();
    ChooseDepth(*fresh, format, 1);
    ASSERT_TRUE(fresh->run_memory.capture);
    EXPECT_GE(fresh->run_memory.capture->size(), deepest.tile_bytes);

    *screens.lost = true;
    EXPECT_EQ(OpenWarmSource(screens.Factory()), nullptr);
}

}  // namespace
}  // namespace qvn::screen
