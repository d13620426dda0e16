/*
 * Checks the geometry functions with fixed numbers against a 10x40 frame, a 1280x994 work area at
 * (0, 30) and a 1280x1024 console.
 */
#include "admin/remote_screen/screen_geometry.h"

#include <gtest/gtest.h>

namespace qvn::admin {
namespace {

constexpr FrameExtent kFrame{10, 40};
constexpr WindowRect kWorkArea{0, 30, 1280, 994};
constexpr Size kConsole{1280, 1024};

TEST(ScreenGeometry, RoundsHalvesToEven) {
    struct Case {
        int64_t numerator, denominator, rounded;
    };
    // Covers halves rounding down (5/2, 10/4) and up (7/2), 11/4 = 2.75 to 3, negative numerators
    // on the floored quotient, and a zero denominator.
    for (const Case& c : {Case{5, 2, 2}, Case{7, 2, 4}, Case{10, 4, 2}, Case{11, 4, 3},
                          Case{-5, 2, -2}, Case{-7, 4, -2}, Case{1, 0, 0}}) {
        EXPECT_EQ(RoundHalfToEven(c.numerator, c.denominator), c.rounded)
            << c.numerator << "/" << c.denominator;
    }
}

TEST(ScreenGeometry, BandRectangles) {
    // Halving 1024x768 to 512x384: left 256 becomes 128, width 128 + 1 = 129, height 96 + 1 = 97.
    EXPECT_EQ(StretchedBandRectangle({512, 384}, {1024, 768}, {256, 0, 256, 192}),
              (WindowRect{128, 0, 129, 97}));
    // 3 x 4 / 8 = 1.5 goes to 2, 5 x 4 / 8 = 2.5 goes to 2.
    EXPECT_EQ(StretchedBandRectangle({4, 4}, {8, 8}, {3, 5, 3, 5}), (WindowRect{2, 2, 3, 3}));
    EXPECT_EQ(ScrolledBandPosition({256, 192, 64, 64}, {100, 50}), (Point{156, 142}));
}

TEST(ScreenGeometry, PointerPositionsOutsideTheWireAreDropped) {
    // A remote 70000 wide goes past the wire range, so scroll 65500 plus window x 35 is the last
    // coordinate sent.
    const PointerMapping scrolled{false, {400, 300}, {70000, 768}, {65500, 0}};
    EXPECT_EQ(RemotePointerPosition(scrolled, {35, 1}), (Point{65535, 1}));
    EXPECT_FALSE(RemotePointerPosition(scrolled, {36, 1}));
    EXPECT_FALSE(RemotePointerPosition(scrolled, {3, -1}));
    // A zero client size makes the denominator 0, so any position maps to the origin.
    const PointerMapping stretched{true, {0, 0}, {1024, 768}, {0, 0}};
    EXPECT_EQ(RemotePointerPosition(stretched, {3, 3}), (Point{0, 0}));
}

TEST(ScreenGeometry, FirstLayoutUsesTheStoredSizeOrTheWholeScreen) {
    const WindowPlacement stored{50, 60, 700, 500, false, true};
    FirstLayout layout = LayOutFirstImage(stored, {1024, 768}, kFrame, kWorkArea);
    // 700x500 at (50, 60) fits the work area, so the stored rectangle stays; the track limit is
    // 1024 + 10 by 768 + 40.
    EXPECT_EQ(layout.window, (WindowRect{50, 60, 700, 500}));
    EXPECT_EQ(layout.placement, stored);
    EXPECT_TRUE(layout.stretching);
    EXPECT_EQ(layout.maximum_track, (Size{1034, 808}));

    // Nothing stored: the whole screen with the frame, centred, and stored.
    layout = LayOutFirstImage({}, {800, 600}, kFrame, kWorkArea);
    // 810x640 centred: left (1280 - 810) / 2 = 235, top 30 + (994 - 640) / 2 = 207.
    EXPECT_EQ(layout.window, (WindowRect{235, 207, 810, 640}));
    EXPECT_EQ(layout.placement.width, 810);
    EXPECT_EQ(layout.placement.height, 640);

    // Maximized: the computed size under the maximized state; too large for
    // the work area: cut to it.
    layout = LayOutFirstImage({0, 0, 300, 200, true, false}, {1920, 1080}, kFrame, kWorkArea);
    EXPECT_TRUE(layout.maximize);
    // 1930x1120 exceeds the work area, so the window is cut to exactly it while placement keeps
    // the full width.
    EXPECT_EQ(layout.window, (WindowRect{0, 30, 1280, 994}));
    EXPECT_EQ(layout.placement.width, 1930);
}

TEST(ScreenGeometry, LayoutNeeds) {
    EXPECT_EQ(NeededLayout(false, false, {}, {1024, 768}, {}), LayoutNeed::FirstImage);
    EXPECT_EQ(NeededLayout(true, true, {1024, 768}, {1024, 768}, {500, 400}), LayoutNeed::None);
    EXPECT_EQ(NeededLayout(true, true, {1024, 768}, {800, 600}, {500, 400}),
              LayoutNeed::SizeChange);
    // Hidden, a remote 400 wide under a 500-wide client is narrower; 800x600 against 500x400 below
    // is smaller in neither direction.
    EXPECT_EQ(NeededLayout(true, false, {1024, 768}, {400, 600}, {500, 400}),
              LayoutNeed::SizeChange);
    EXPECT_EQ(NeededLayout(true, false, {1024, 768}, {800, 600}, {500, 400}), LayoutNeed::None);
}

TEST(ScreenGeometry, SizeChangeLayout) {
    SizeChangeLayout layout = LayOutSizeChange(false, {800, 600}, kConsole, kFrame, kWorkArea);
    EXPECT_TRUE(layout.bordered);
    EXPECT_EQ(layout.window, (WindowRect{235, 207, 810, 640}));
    // Full screen keeps no border for a remote screen not smaller in both directions.
    layout = LayOutSizeChange(true, {1280, 800}, kConsole, kFrame, kWorkArea);
    EXPECT_FALSE(layout.bordered);
    EXPECT_EQ(layout.window, (WindowRect{0, 0, 1280, 1024}));
    // 1024x768 is smaller than the console both ways, so full screen takes a border.
    layout = LayOutSizeChange(true, {1024, 768}, kConsole, kFrame, kWorkArea);
    EXPECT_TRUE(layout.bordered);
    EXPECT_EQ(layout.maximum_track, (Size{1034, 808}));
}

TEST(ScreenGeometry, ScrollBarsAfterAResize) {
    struct Case {
        const char* name;
        bool full_screen, stretching;
        Size client, remote;
        bool shown, switch_to_border;
        int horizontal_maximum, vertical_maximum;
    };
    // Maxima are remote - client + 16: 1024 - 800 + 16 = 240 and 768 - 600 + 16 = 184, or 1600 -
    // 1280 + 16 = 336 and 1200 - 1024 + 16 = 192 in full screen; 1600x900 is shorter than the
    // console, so a border is taken.
    const Case cases[] = {
        {"whole screen shown", false, false, {1024, 768}, {1024, 768}, false, false, 0, 0},
        {"window too small", false, false, {800, 600}, {1024, 768}, true, false, 240, 184},
        {"stretched", false, true, {800, 600}, {1024, 768}, false, false, 0, 0},
        {"full screen, equal", true, false, kConsole, kConsole, false, false, 0, 0},
        {"full screen, larger remote", true, false, kConsole, {1600, 1200}, true, false, 336, 192},
        {"full screen, narrower remote", true, false, kConsole, {1600, 900}, false, true, 0, 0},
    };
    for (const Case& c : cases) {
        const ScrollBars bars =
            ArrangeScrollBars(c.full_screen, c.stretching, c.client, c.remote, kConsole);
        EXPECT_EQ(bars.shown, c.shown) << c.name;
        EXPECT_EQ(bars.switch_to_border, c.switch_to_border) << c.name;
        EXPECT_EQ(bars.horizontal_maximum, c.horizontal_maximum) << c.name;
        EXPECT_EQ(bars.vertical_maximum, c.vertical_maximum) << c.name;
    }
}

TEST(ScreenGeometry, FullScreenOnlyForARemoteScreenAtLeastAsLarge) {
    // 1024x768 is smaller than the console, so F12 stays in window mode.
    ScreenModeSwitch change =
        SwitchScreenMode(false, {1034, 808}, {1024, 768}, kConsole, kFrame, kWorkArea);
    EXPECT_FALSE(change.full_screen);
    EXPECT_EQ(change.window, (WindowRect{0, 0, 1034, 808}));  // client 1024 x 768 at (0, 0)

    change = SwitchScreenMode(false, {1034, 808}, {1920, 1080}, kConsole, kFrame, kWorkArea);
    EXPECT_TRUE(change.full_screen);
    EXPECT_EQ(change.window, (WindowRect{0, 0, 1280, 1024}));

    change = SwitchScreenMode(true, {1280, 1024}, {1920, 1080}, kConsole, kFrame, kWorkArea);
    EXPECT_FALSE(change.full_screen);
    // Leaving full screen at 1280x1024, the rectangle is cut to the whole work area.
    EXPECT_EQ(change.window, kWorkArea);
}

}  // namespace
}  // namespace qvn::admin
