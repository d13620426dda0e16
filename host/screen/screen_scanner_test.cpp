#include "host/screen/screen_scanner.h"

#include <gtest/gtest.h>

#include "host/screen/band_recorder.h"
#include "host/screen/depth_choice.h"
#include "host/screen/fake_screen.h"
#include "host/screen/screen_source_pool.h"

namespace qvn::screen {
namespace {

ScreenSourceFactory FakeFactory(std::shared_ptr<FakeScreen> screen) {
    return [screen]() -> std::unique_ptr<ScreenSource> {
        return std::make_unique<FakeScreenSource>(screen, true);
    };
}

TEST(ChooseDepthTest, PicksTheFastestDepthThatTheConsoleMayUse) {
    struct Case {
        uint16_t console_platform;
        std::set<int> slow_depths;
        int chosen;
    };
    const Case cases[] = {
        {kPlatformNtFamily, {16, 24, 32}, 8},
        {kPlatformNtFamily, {8, 16, 32}, 24},
        {1, {24, 32}, 16},
        {1, {16, 24}, 32},
    };
    for (const Case& entry : cases) {
        auto screen = std::make_shared<FakeScreen>(1024, 768);
        screen->SlowDown(entry.slow_depths);
        FakeScreenSource source(screen, true);
        EXPECT_EQ(ChooseDepth(source, screen->Format(), entry.console_platform), entry.chosen)
            << entry.console_platform << " " << entry.chosen;
    }
}

TEST(ScreenScannerTest, SetColorDepthRestartsTheRunAtTheNewDepth) {
    auto screen = std::make_shared<FakeScreen>(1024, 768, 0x808080);
    screen->Fill(100, 100, 300, 300, 0x1F3F7F);
    screen->SlowDown({8, 16, 24});
    BandRecorder recorder;
    // Every run takes the same kept source, which keeps its depth timings.
    auto pool = std::make_shared<ScreenSourcePool>(FakeFactory(screen));
    TScreenScan_Thrd scanner(
        [pool] { return pool->Take(); }, kPlatformNtFamily, recorder.Sink(),
        [pool](std::unique_ptr<ScreenSource> source) { pool->Return(std::move(source)); });
    scanner.Start();
    ASSERT_TRUE(recorder.WaitForBands(16));

    scanner.SetColorDepth(1);
    ASSERT_TRUE(recorder.WaitForBands(32));
    screen->SlowDown({8, 16, 32});
    scanner.SetColorDepth(4);
    ASSERT_TRUE(recorder.WaitForBands(48));
    scanner.RequestStop();
    scanner.Join();

    const std::vector<ReceivedBand> bands = recorder.Bands();
    ASSERT_EQ(bands.size(), 48u);
    for (size_t index = 0; index < bands.size(); ++index) {
        const uint8_t expected_code = index < 16 ? 3 : index < 32 ? 1 : 2;
        EXPECT_EQ(bands[index].geometry.depth_code, expected_code) << index;
        EXPECT_EQ(bands[index].geometry.band_height, 192) << index;
    }
}

TEST(ScreenScannerTest, AChangedScreenSizeRestartsWithNewTiles) {
    auto screen = std::make_shared<FakeScreen>(1024, 768, 0x808080);
    BandRecorder recorder;
    TScreenScan_Thrd scanner(FakeFactory(screen), kPlatformNtFamily, recorder.Sink());
    scanner.SetColorDepth(3);
    scanner.Start();
    ASSERT_TRUE(recorder.WaitForBands(16));
    screen->Resize(800, 600);
    ASSERT_TRUE(recorder.WaitForBands(32));
    const ReceivedBand band = recorder.Bands()[16];
    EXPECT_EQ(band.geometry.screen_width, 800);
    EXPECT_EQ(band.geometry.band_width, 200);
    EXPECT_EQ(band.geometry.band_height, 150);
    scanner.RequestStop();
    scanner.Join();
    EXPECT_EQ(recorder.Picture(), screen->Pixels());
}

TEST(ScreenScannerTest, AFailedSendEndsTheScanner) {
    auto screen = std::make_shared<FakeScreen>(1024, 768);
    BandRecorder recorder;
    TScreenScan_Thrd scanner(FakeFactory(screen), kPlatformNtFamily, recorder.Sink(false));
    scanner.Start();
    scanner.Join();
    EXPECT_TRUE(scanner.HasEnded());
    EXPECT_EQ(recorder.BandCount(), 1u);
}

TEST(ScreenScannerTest, AScreenThatCannotBeOpenedIsTriedAgainUntilStopped) {
    int attempts = 0;
    BandRecorder recorder;
    TScreenScan_Thrd scanner(
        [&attempts]() -> std::unique_ptr<ScreenSource> {
            ++attempts;
            return nullptr;
        },
        kPlatformNtFamily, recorder.Sink());
    scanner.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    scanner.RequestStop();
    scanner.Join();
    EXPECT_EQ(attempts, 2);
    EXPECT_FALSE(scanner.HasEnded());
}

}  // namespace
}  // namespace qvn::screen
