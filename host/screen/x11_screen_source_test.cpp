#include "host/screen/x11_screen_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "common/platform/wake_event.h"
#include "host/screen/band_recorder.h"
#include "host/screen/depth_choice.h"
#include "host/screen/test_display.h"

namespace qvn::screen {
namespace {

class X11ScannerTest : public ::testing::Test {
  protected:
    void StartDisplay(int width, int height) {
        display_ = TestDisplay::Start(width, height);
        ASSERT_TRUE(display_) << "Xvfb did not start";
        display_->FillWithNoise(3);
    }

    std::unique_ptr<TScreenScan_Thrd> StartScanner(BandRecorder& recorder, uint8_t depth_code,
                                                   X11ScreenSource::Options options = {}) {
        const std::string name = display_->Name();
        auto scanner = std::make_unique<TScreenScan_Thrd>(
            [name, options]() -> std::unique_ptr<ScreenSource> {
                return X11ScreenSource::Open(name.c_str(), options);
            },
            kPlatformNtFamily, recorder.Sink());
        scanner->SetColorDepth(depth_code);
        scanner->Start();
        return scanner;
    }

    std::unique_ptr<TestDisplay> display_;
};

TEST_F(X11ScannerTest, BandsRebuildTheScreenAtEveryDepth) {
    StartDisplay(1024, 768);
    const std::vector<uint32_t> screen = display_->ReadScreen();
    for (const int depth : {32, 24, 16, 8}) {
        BandRecorder recorder;
        auto scanner = StartScanner(recorder, DepthCode(depth));
        ASSERT_TRUE(recorder.WaitForBands(16)) << depth;
        scanner.reset();
        EXPECT_EQ(recorder.Picture(), ColoursAfterWire(screen, depth)) << depth;
        EXPECT_EQ(recorder.Bands()[0].geometry.depth_code, DepthCode(depth));
    }
}

TEST_F(X11ScannerTest, EdgeTilesOfA1366PixelScreenAreBlackBeyondTheEdge) {
    StartDisplay(1366, 768);
    BandRecorder recorder;
    auto scanner = StartScanner(recorder, 3);
    ASSERT_TRUE(recorder.WaitForBands(16));
    scanner.reset();
    EXPECT_EQ(recorder.Bands()[3].geometry.band_width, 342);
    EXPECT_EQ(recorder.Picture(), display_->ReadScreen());
    EXPECT_TRUE(recorder.BeyondEdgesBlack());
}

TEST_F(X11ScannerTest, OnePixelGivesOneRowAndAQuietScreenNothing) {
    StartDisplay(1024, 768);
    BandRecorder recorder;
    auto scanner = StartScanner(recorder, 3);
    ASSERT_TRUE(recorder.WaitForBands(16));
    display_->FillRectangle(5, 191, 1, 1, 0xFF00FF);
    ASSERT_TRUE(recorder.WaitForBands(17));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    scanner.reset();
    const std::vector<ReceivedBand> bands = recorder.Bands();
    ASSERT_EQ(bands.size(), 17u);
    EXPECT_EQ(bands[16].geometry.x, 0);
    EXPECT_EQ(bands[16].geometry.y, 191);
    EXPECT_EQ(bands[16].geometry.band_height, 1);
    EXPECT_EQ(recorder.Picture(), display_->ReadScreen());
}

TEST_F(X11ScannerTest, ASnapshotServesOneMomentUntilChangesAreTakenAgain) {
    StartDisplay(1024, 768);
    auto source = X11ScreenSource::Open(display_->Name().c_str());
    ASSERT_TRUE(source);
    const TileGrid grid = MakeTileGrid({1024, 768, 32}, 32);
    std::vector<uint8_t> before(grid.tile_bytes), tile(grid.tile_bytes);
    source->TakeChangedTiles(grid);
    ASSERT_TRUE(source->CaptureTile(grid, 5, before.data()));
    source->SnapshotTiles(grid, 1u << 5);
    display_->FillRectangle(grid.TileX(5), grid.TileY(5), 10, 10, 0xFF00FF);
    ASSERT_TRUE(source->CaptureTile(grid, 5, tile.data()));
    EXPECT_EQ(tile, before);
    source->TakeChangedTiles(grid);
    ASSERT_TRUE(source->CaptureTile(grid, 5, tile.data()));
    EXPECT_NE(tile, before);
}

// A changed tile is read again only over the rows that the damage touched;
// its other rows in the caller's buffer stay as they were.
TEST_F(X11ScannerTest, AChangedTileIsReadAgainOnlyOverItsDamagedRows) {
    StartDisplay(1024, 768);
    auto source = X11ScreenSource::Open(display_->Name().c_str());
    ASSERT_TRUE(source);
    const TileGrid grid = MakeTileGrid({1024, 768, 32}, 32);  // tiles of 256 x 192
    for (int round = 0; round < 3; ++round) {
        source->TakeChangedTiles(grid);
        source->WaitForChanges(std::chrono::milliseconds(100), nullptr);
    }
    source->TakeChangedTiles(grid);
    display_->FillRectangle(10, 50, 20, 30, 0xFF00FF);   // tile 0, screen rows 50-79
    display_->FillRectangle(300, 180, 5, 20, 0x00FF00);  // tiles 1 and 5 across their edge
    display_->Sync();
    source->WaitForChanges(std::chrono::seconds(5), nullptr);
    ASSERT_EQ(source->TakeChangedTiles(grid), (1u << 0) | (1u << 1) | (1u << 5));

    struct Expected {
        int tile;
        RowRange rows;  // stored rows, bottom-up
    };
    for (const Expected& expected :
         {Expected{0, {112, 141}}, Expected{1, {0, 11}}, Expected{5, {184, 191}}}) {
        const RowRange rows = source->ChangedRows(grid, expected.tile);
        EXPECT_EQ(rows.first, expected.rows.first) << expected.tile;
        EXPECT_EQ(rows.last, expected.rows.last) << expected.tile;
        std::vector<uint8_t> whole(grid.tile_bytes);
        std::vector<uint8_t> part(grid.tile_bytes, 0xAB);
        ASSERT_TRUE(source->CaptureTile(grid, expected.tile, whole.data()));
        ASSERT_TRUE(source->CaptureRows(grid, expected.tile, rows, part.data()));
        for (int row = 0; row < grid.tile_height; ++row) {
            const size_t offset = size_t(row) * grid.row_stride;
            const bool inside = row >= rows.first && row <= rows.last;
            const std::vector<uint8_t> wanted =
                inside ? std::vector<uint8_t>(whole.begin() + offset,
                                              whole.begin() + offset + grid.row_stride)
                       : std::vector<uint8_t>(grid.row_stride, 0xAB);
            ASSERT_TRUE(std::equal(wanted.begin(), wanted.end(), part.begin() + offset))
                << "tile " << expected.tile << " row " << row;
        }
    }
}

// A quiet screen is waited on for long; the scanner's owner ends the wait at
// once through the wake descriptor, whose count the wait takes.
TEST_F(X11ScannerTest, AWaitOnAQuietScreenEndsWhenWoken) {
    StartDisplay(1024, 768);
    auto source = X11ScreenSource::Open(display_->Name().c_str());
    ASSERT_TRUE(source);
    const TileGrid grid = MakeTileGrid({1024, 768, 32}, 32);
    // Notifications of the drawing before the source opened come first.
    for (int round = 0; round < 3; ++round) {
        source->TakeChangedTiles(grid);
        source->WaitForChanges(std::chrono::milliseconds(100), nullptr);
    }
    source->TakeChangedTiles(grid);
    const platform::WakeEvent wake;
    wake.Raise();
    const auto start = std::chrono::steady_clock::now();
    source->WaitForChanges(std::chrono::seconds(20), &wake);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    uint64_t count = 0;
    EXPECT_EQ(read(wake.Descriptor(), &count, sizeof count), -1);
}

TEST_F(X11ScannerTest, WithoutDamageOrSharedMemoryChangesStillArrive) {
    StartDisplay(1024, 768);
    BandRecorder recorder;
    auto scanner = StartScanner(recorder, 2, {.use_damage = false, .use_shared_memory = false});
    ASSERT_TRUE(recorder.WaitForBands(16));
    display_->FillRectangle(740, 400, 50, 20, 0x00FF00);  // tiles 10 and 11
    ASSERT_TRUE(recorder.WaitForBands(18));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    scanner.reset();
    EXPECT_EQ(recorder.BandCount(), 18u);
    EXPECT_EQ(recorder.Picture(), display_->ReadScreen());
}

TEST_F(X11ScannerTest, SetColorDepthRestartsAndFourChoosesAgain) {
    StartDisplay(1024, 768);
    BandRecorder recorder;
    auto scanner = StartScanner(recorder, 3);
    ASSERT_TRUE(recorder.WaitForBands(16));
    scanner->SetColorDepth(1);
    ASSERT_TRUE(recorder.WaitForBands(32));
    scanner->SetColorDepth(4);
    ASSERT_TRUE(recorder.WaitForBands(48));
    scanner.reset();
    const std::vector<ReceivedBand> bands = recorder.Bands();
    EXPECT_EQ(bands[31].geometry.depth_code, 1);
    EXPECT_EQ(bands[32].geometry.band_height, 192);
    EXPECT_EQ(bands[47].geometry.depth_code, bands[32].geometry.depth_code);
}

}  // namespace
}  // namespace qvn::screen
