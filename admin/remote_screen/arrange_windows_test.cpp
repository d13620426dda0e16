/*
 * Checks tile and cascade rectangles against hand-computed values for a fixed work area.
 */
#include "admin/remote_screen/arrange_windows.h"

#include <gtest/gtest.h>

namespace qvn::admin {
namespace {

// The work area starts 30 pixels down, so every expected top must include that offset.
constexpr WindowRect kWorkArea{0, 30, 1200, 900};

TEST(ArrangeScreenWindows, TilesInColumnsWhoseLastTakesTheRest) {
    // Two windows: one row of two columns, each 1200 / 2 = 600 wide.
    EXPECT_EQ(ArrangeScreenWindows(ArrangeMode::TileVertically, 2, kWorkArea, 24),
              (std::vector<WindowRect>{{0, 30, 600, 900}, {600, 30, 600, 900}}));
    // Horizontal swaps this to one column of two rows, each 450 high, at tops 30 and 480.
    EXPECT_EQ(ArrangeScreenWindows(ArrangeMode::TileHorizontally, 2, kWorkArea, 24),
              (std::vector<WindowRect>{{0, 30, 1200, 450}, {0, 480, 1200, 450}}));
    // Five: two columns, the second of three rows.
    EXPECT_EQ(ArrangeScreenWindows(ArrangeMode::TileVertically, 5, kWorkArea, 24),
              (std::vector<WindowRect>{{0, 30, 600, 450},
                                       {0, 480, 600, 450},
                                       {600, 30, 600, 300},
                                       {600, 330, 600, 300},
                                       {600, 630, 600, 300}}));
    EXPECT_TRUE(ArrangeScreenWindows(ArrangeMode::TileVertically, 0, kWorkArea, 24).empty());
}

TEST(ArrangeScreenWindows, CascadeStepsAndStartsAgain) {
    // Each window is 3 * 24 = 72 smaller: 328 by 228. The fifth window sits 4 * 24 = 96 in, and
    // the sixth starts over at the origin.
    const WindowRect small{100, 0, 400, 300};  // room for 300 / 72 = 4 steps
    const std::vector<WindowRect> places = ArrangeScreenWindows(ArrangeMode::Cascade, 6, small, 24);
    ASSERT_EQ(places.size(), 6u);
    EXPECT_EQ(places[0], (WindowRect{100, 0, 328, 228}));
    EXPECT_EQ(places[4], (WindowRect{196, 96, 328, 228}));
    EXPECT_EQ(places[5], places[0]);
}

}  // namespace
}  // namespace qvn::admin
