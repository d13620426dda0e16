#include "admin/ctl/screen_completion.h"

#include <gtest/gtest.h>

namespace qvn::admin {
namespace {

constexpr int kWidth = 1366;
constexpr int kHeight = 770;

// The first tiles of a Host's pass, row by row, each a whole band of the
// Host's tile extent.
void SendTiles(ScreenCompletion& completion, int tile_width, int tile_height, int count,
               int64_t at_ms) {
    for (int tile = 0; tile < count; ++tile) {
        completion.BandApplied(
            {(tile % 4) * tile_width, (tile / 4) * tile_height, tile_width, tile_height}, at_ms);
    }
}

TEST(ScreenCompletionTest, EveryPixelOrEveryTileFollowedBySilence) {
    const struct {
        const char* name;
        int tile_width;
        int tile_height;
        int tiles;
        bool at_once;
        bool after_silence;
    } cases[] = {
        {"whole tiles of the quarter rounded up", 342, 193, 16, true, true},
        // The last column and row of the screen never come.
        {"tiles of the quarter rounded down", 341, 192, 16, false, true},
        // A new depth restarted the capture; the next run comes after a pause.
        {"a pass cut short", 342, 193, 5, false, false},
        {"all tiles but the last", 341, 192, 15, false, false},
        {"nothing yet", 342, 193, 0, false, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ScreenCompletion completion;
        completion.Reset(kWidth, kHeight);
        SendTiles(completion, test.tile_width, test.tile_height, test.tiles, 5000);
        EXPECT_EQ(completion.Complete(5000), test.at_once);
        EXPECT_EQ(completion.Complete(5999), test.at_once);
        EXPECT_EQ(completion.Complete(60000), test.after_silence);
        EXPECT_EQ(completion.QuietDeadline(),
                  test.after_silence ? std::optional<int64_t>(6000) : std::nullopt);
    }

    ScreenCompletion resized;
    resized.Reset(kWidth, kHeight);
    SendTiles(resized, 342, 193, 16, 0);
    ASSERT_TRUE(resized.Complete(0));
    resized.Reset(1920, 1080);
    EXPECT_FALSE(resized.Complete(60000));
}

}  // namespace
}  // namespace qvn::admin
