/*
 * A table test for FitToWorkArea on a 1024 x 768 desktop with a panel at the left, top or bottom.
 * It covers oversized, smaller, centred and uncentred windows, and an exact fit.
 */
#include "admin/messages/work_area.h"

#include <gtest/gtest.h>

namespace qvn::admin {
namespace {

TEST(FitToWorkAreaTest, CutsOversizedWindowsAndCentresSmallerOnes) {
    // A 1024 x 768 desktop with a 60-pixel panel at the left.
    const WindowRect beside_left_panel{60, 0, 964, 768};
    // In the centred case beside the left panel, height 301 gives (768 - 301) / 2 = 233, rounded
    // down, and width 400 gives 60 + 282. The panel-at-top window is cut only vertically and is
    // centred horizontally at (1024 - 300) / 2 = 362.
    const struct {
        const char* name;
        WindowRect window;
        WindowRect work_area;
        bool centre;
        WindowRect expected;
    } cases[] = {
        {"oversized, panel at the left",
         {0, 0, 1200, 900},
         beside_left_panel,
         false,
         {60, 0, 964, 768}},
        {"smaller, centred beside the panel",
         {5, 5, 400, 301},
         beside_left_panel,
         true,
         {60 + 282, 233, 400, 301}},
        {"smaller, not centred, stays",
         {5, 5, 400, 300},
         beside_left_panel,
         false,
         {5, 5, 400, 300}},
        {"panel at the top, taller than the rest",
         {0, 0, 300, 760},
         {0, 30, 1024, 738},
         true,
         {362, 30, 300, 738}},
        {"panel at the bottom, exactly fitting",
         {0, 0, 1024, 738},
         {0, 0, 1024, 738},
         true,
         {0, 0, 1024, 738}},
    };
    for (const auto& test : cases) {
        // Each failure names its case.
        EXPECT_EQ(FitToWorkArea(test.window, test.work_area, test.centre), test.expected)
            << test.name;
    }
}

}  // namespace
}  // namespace qvn::admin
