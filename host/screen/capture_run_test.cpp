/*
 * Drives CaptureRun over a FakeScreen of noise, with a BandRecorder in place of the connection,
 * and checks what each pass sends. The first pass sends every tile whole, and a quiet pass sends
 * nothing. After that, each changed tile sends one band from its first to its last changed row.
 * Other cases cover memory reused from the source, screens that 4 does not divide, the ways a pass
 * ends early, and tiles too large for one payload.
 */
#include "host/screen/capture_run.h"

#include <gtest/gtest.h>

#include <random>

#include "host/screen/band_recorder.h"
#include "host/screen/fake_screen.h"

namespace qvn::screen {
namespace {

// Paints each row in runs of 8 pixels, each run one random 24-bit colour, so that tiles differ.
// The same seed gives the same screen, which the tracking-versus-polling test needs. Fill clips a
// last run that reaches past the right edge.
void FillWithNoise(FakeScreen& screen, uint32_t seed) {
    std::mt19937 generator(seed);
    const ScreenFormat format = screen.Format();
    for (int y = 0; y < format.height; ++y) {
        for (int x = 0; x < format.width; x += 8) {
            screen.Fill(x, y, 8, 1, generator() & 0xFFFFFF);
        }
    }
}

// One capture run over a fake screen, recording what it sends.
struct RunUnderTest {
    // Members start in declaration order, so screen exists before source takes it and recorder
    // before sink is made from it. run is declared last and so is destroyed first, before the
    // source, compressor, sink and flags it refers to.
    RunUnderTest(int width, int height, int depth, bool tracks_changes, uint32_t seed = 1)
        : screen(std::make_shared<FakeScreen>(width, height)),
          source(screen, tracks_changes),
          sink(recorder.Sink()) {
        FillWithNoise(*screen, seed);
        run = std::make_unique<CaptureRun>(source, screen->Format(), depth, compressor, sink,
                                           ScanControl{&stop, &restart});
    }

    std::shared_ptr<FakeScreen> screen;
    FakeScreenSource source;
    BandRecorder recorder;
    // The run keeps a reference to this sink, so assigning a new one changes the send of a run
    // that already exists.
    ScreenUpdateSink sink;
    BandCompressor compressor;
    std::atomic<bool> stop{false};
    std::atomic<bool> restart{false};
    std::unique_ptr<CaptureRun> run;
};

TEST(CaptureRunTest, FirstPassSendsEveryTileWholeAndAQuietPassNothing) {
    for (const bool tracks_changes : {true, false}) {
        for (const int depth : {8, 16, 24, 32}) {
            RunUnderTest test(1024, 768, depth, tracks_changes);
            ASSERT_EQ(test.run->RunPass(), PassOutcome::Completed);
            const std::vector<ReceivedBand> bands = test.recorder.Bands();
            ASSERT_EQ(bands.size(), 16u) << depth;
            for (size_t tile = 0; tile < bands.size(); ++tile) {
                const ScreenUpdateGeometry& geometry = bands[tile].geometry;
                // Tiles are numbered row by row: at 1024 x 768 each is 256 x 192, so tile 6 starts
                // at x = 2 × 256 = 512, y = 1 × 192 = 192.
                EXPECT_EQ(geometry.x, (tile % 4) * 256);
                EXPECT_EQ(geometry.y, (tile / 4) * 192);
                EXPECT_EQ(geometry.band_width, 256);
                EXPECT_EQ(geometry.band_height, 192);
                EXPECT_EQ(geometry.screen_width, 1024);
                EXPECT_EQ(geometry.screen_height, 768);
                EXPECT_EQ(geometry.depth_code, DepthCode(depth));
            }
            EXPECT_EQ(test.recorder.Picture(), ColoursAfterWire(test.screen->Pixels(), depth))
                << depth;

            // A tracking source reports no tile here. A polling one reports all 16, but their
            // captures equal the copies kept from the first pass, so again nothing goes out.
            ASSERT_EQ(test.run->RunPass(), PassOutcome::Completed);
            EXPECT_EQ(test.recorder.BandCount(), 16u) << depth << " " << tracks_changes;
        }
    }
}

TEST(CaptureRunTest, ARunOnAUsedSourceReusesItsMemoryAndSendsTheScreenAsItIsNow) {
    RunUnderTest test(1024, 768, 32, true);
    ASSERT_EQ(test.run->RunPass(), PassOutcome::Completed);
    // Ending the run hands its buffers back to the source's run memory; the pointer kept here
    // identifies the tile copy.
    test.run.reset();
    const uint8_t* const copy = test.source.run_memory.tile_copy->data();

    for (const int depth : {16, 32}) {
        FillWithNoise(*test.screen, uint32_t(depth));
        BandRecorder recorder;
        const ScreenUpdateSink sink = recorder.Sink();
        {
            CaptureRun run(test.source, test.screen->Format(), depth, test.compressor, sink,
                           ScanControl{&test.stop, &test.restart});
            ASSERT_EQ(run.RunPass(), PassOutcome::Completed);
            EXPECT_EQ(recorder.Picture(), ColoursAfterWire(test.screen->Pixels(), depth)) << depth;
            // The copy left by the earlier run holds nothing stale.
            ASSERT_EQ(run.RunPass(), PassOutcome::Completed);
            EXPECT_EQ(recorder.BandCount(), 16u) << depth;
        }
        // The pointer is the same after both depths: the copy sized for 32 bits also holds a
        // 16-bit grid, so it is reused rather than allocated anew.
        EXPECT_EQ(test.source.run_memory.tile_copy->data(), copy) << depth;
    }
}

TEST(CaptureRunTest, BandRunsFromTheFirstToTheLastChangedRowOfEachTile) {
    struct Case {
        const char* name;
        std::vector<Rectangle> changes;
        std::vector<std::array<int, 3>> bands;  // x, y, height
    };
    // Changes at y = 200 and y = 300 of tile 4 give one band of 300 − 200 + 1 = 101 rows,
    // including the unchanged rows between. A change across x = 256 gives a full-width band in
    // each of the two tiles it touches.
    const Case cases[] = {
        {"bottom row of tile 0", {{5, 191, 1, 1}}, {{0, 191, 1}}},
        {"top row of tile 5", {{300, 192, 1, 1}}, {{256, 192, 1}}},
        {"two rows of tile 4", {{10, 200, 1, 1}, {20, 300, 2, 1}}, {{0, 200, 101}}},
        {"across tiles 0 and 1", {{250, 10, 10, 3}}, {{0, 10, 3}, {256, 10, 3}}},
        {"whole last tile", {{768, 576, 256, 192}}, {{768, 576, 192}}},
    };
    for (const Case& entry : cases) {
        RunUnderTest test(1024, 768, 32, true);
        // The first pass's 16 bands are not checked; only those from index 16 on come from the
        // pass under test.
        test.run->RunPass();
        for (const Rectangle& change : entry.changes) {
            test.screen->Fill(change.x, change.y, change.width, change.height, 0xFFFFFF);
        }
        test.run->RunPass();
        const std::vector<ReceivedBand> bands = test.recorder.Bands();
        ASSERT_EQ(bands.size(), 16 + entry.bands.size()) << entry.name;
        for (size_t index = 0; index < entry.bands.size(); ++index) {
            const ScreenUpdateGeometry& geometry = bands[16 + index].geometry;
            EXPECT_EQ(geometry.x, entry.bands[index][0]) << entry.name;
            EXPECT_EQ(geometry.y, entry.bands[index][1]) << entry.name;
            EXPECT_EQ(geometry.band_height, entry.bands[index][2]) << entry.name;
            EXPECT_EQ(geometry.band_width, 256) << entry.name;
        }
        EXPECT_EQ(test.recorder.Picture(), test.screen->Pixels()) << entry.name;
    }
}

// Learning the changed tiles from the source must not change what is sent:
// the same screens give the same bands as capturing every tile on every pass.
TEST(CaptureRunTest, TrackedChangesSendTheSameBandsAsPolling) {
    RunUnderTest tracking(640, 480, 16, true);
    RunUnderTest polling(640, 480, 16, false);
    std::mt19937 generator(7);
    // Both fixtures get the same rectangle and colour at each step, drawn before the inner loop.
    // Every third step draws nothing, so quiet passes are compared too.
    for (int step = 0; step < 40; ++step) {
        const int x = static_cast<int>(generator() % 640), y = static_cast<int>(generator() % 480);
        const int width = 1 + static_cast<int>(generator() % 200);
        const int height = 1 + static_cast<int>(generator() % 150);
        const uint32_t colour = generator() & 0xFFFFFF;
        for (RunUnderTest* test : {&tracking, &polling}) {
            if (step % 3 != 0) {
                test->screen->Fill(x, y, width, height, colour);
            }
            ASSERT_EQ(test->run->RunPass(), PassOutcome::Completed);
        }
    }
    const std::vector<ReceivedBand> tracked = tracking.recorder.Bands();
    const std::vector<ReceivedBand> polled = polling.recorder.Bands();
    ASSERT_EQ(tracked.size(), polled.size());
    for (size_t index = 0; index < tracked.size(); ++index) {
        EXPECT_EQ(tracked[index].geometry.x, polled[index].geometry.x) << index;
        EXPECT_EQ(tracked[index].geometry.y, polled[index].geometry.y) << index;
        EXPECT_EQ(tracked[index].geometry.band_height, polled[index].geometry.band_height);
        EXPECT_EQ(tracked[index].rows, polled[index].rows) << index;
    }
    EXPECT_EQ(tracking.recorder.Picture(), ColoursAfterWire(tracking.screen->Pixels(), 16));
}

// The first pass must paint every tile even where the screen's bytes equal
// the fill of the tiles' previous copies.
TEST(CaptureRunTest, FirstPassSendsTilesThatEqualTheFill) {
    RunUnderTest test(1024, 768, 24, true);
    // This runs after the fixture's run was built, and that run is then replaced, so the new run's
    // first pass meets a screen of one colour.
    test.screen->Fill(0, 0, 1024, 768, 0x010101);
    test.run = std::make_unique<CaptureRun>(test.source, test.screen->Format(), 24, test.compressor,
                                            test.sink, ScanControl{&test.stop, &test.restart});
    test.run->RunPass();
    EXPECT_EQ(test.recorder.BandCount(), 16u);
    EXPECT_EQ(test.recorder.Picture(), test.screen->Pixels());
}

TEST(CaptureRunTest, EdgeTilesCoverTheWholeScreenAndAreBlackBeyondIt) {
    struct Case {
        int width, height, tile_width, tile_height;
    };
    // Tile sizes round up so that four tiles span the screen. 1366 / 4 = 341.5 gives 342, which
    // leaves 4 × 342 − 1366 = 2 columns of the last tiles beyond the edge, and those must arrive
    // black.
    for (const Case entry :
         {Case{1366, 768, 342, 192}, Case{1680, 1050, 420, 263}, Case{1025, 769, 257, 193}}) {
        RunUnderTest test(entry.width, entry.height, 32, true);
        EXPECT_EQ(test.run->Grid().tile_width, entry.tile_width);
        EXPECT_EQ(test.run->Grid().tile_height, entry.tile_height);
        test.run->RunPass();
        EXPECT_EQ(test.recorder.Picture(), test.screen->Pixels()) << entry.width;
        EXPECT_TRUE(test.recorder.BeyondEdgesBlack()) << entry.width;
    }
}

TEST(CaptureRunTest, PassEndsOnStopRestartSizeChangeAndFailedSend) {
    {
        RunUnderTest test(1024, 768, 32, true);
        // The flag is set before the first pass, so no tile is sent at all.
        test.stop = true;
        EXPECT_EQ(test.run->RunPass(), PassOutcome::Stopped);
        EXPECT_EQ(test.recorder.BandCount(), 0u);
    }
    {
        // A restart asked for while the screen is quiet.
        RunUnderTest test(1024, 768, 32, true);
        test.run->RunPass();
        test.restart = true;
        EXPECT_EQ(test.run->RunPass(), PassOutcome::Restart);
        EXPECT_EQ(test.recorder.BandCount(), 16u);
    }
    {
        RunUnderTest test(1024, 768, 32, true);
        test.run->RunPass();
        // The run's grid then no longer matches the screen's size, so FakeScreen's CaptureTile
        // fails. The pass ends with Restart and sends nothing.
        test.screen->Resize(800, 600);
        EXPECT_EQ(test.run->RunPass(), PassOutcome::Restart);
        EXPECT_EQ(test.recorder.BandCount(), 16u);
    }
    {
        RunUnderTest test(1024, 768, 32, true);
        // With the failing sink, one recorded band shows that the pass stops at the first failed
        // send.
        test.sink = test.recorder.Sink(false);
        EXPECT_EQ(test.run->RunPass(), PassOutcome::SendFailed);
        EXPECT_EQ(test.recorder.BandCount(), 1u);
    }
}

// A tile of more rows than one payload may carry travels in several bands.
TEST(CaptureRunTest, OversizedBandsAreSplitIntoPayloadsThatFit) {
    auto screen = std::make_shared<FakeScreen>(5004, 4000, 0x336699);
    FakeScreenSource source(screen, true);
    std::vector<ScreenUpdateGeometry> geometries;
    size_t largest_payload = 0;
    const ScreenUpdateSink sink = [&](const ScreenUpdateGeometry& geometry, const uint8_t*,
                                      size_t size) {
        geometries.push_back(geometry);
        largest_payload = std::max(largest_payload, size);
        return true;
    };
    BandCompressor compressor;
    std::atomic<bool> stop{false}, restart{false};
    CaptureRun run(source, screen->Format(), 32, compressor, sink, ScanControl{&stop, &restart});
    // Each tile is 1251 × 1000 pixels at 4 octets a pixel, so a whole tile exceeds
    // kMaxUncompressedBand, which this assertion checks.
    ASSERT_GT(run.Grid().tile_bytes, kMaxUncompressedBand);
    run.RunPass();
    ASSERT_EQ(geometries.size(), 32u);
    // Each tile goes as two updates, 999 rows from row 1 and then row 0, so 16 tiles give 32
    // updates.
    EXPECT_EQ(geometries[0].y, 1);
    EXPECT_EQ(geometries[0].band_height, 999);
    EXPECT_EQ(geometries[1].y, 0);
    EXPECT_EQ(geometries[1].band_height, 1);
    EXPECT_LE(largest_payload, 5242880u);
}

}  // namespace
}  // namespace qvn::screen
