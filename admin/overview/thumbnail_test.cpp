#include "admin/overview/thumbnail.h"

#include <gtest/gtest.h>

namespace qvn::admin {
namespace {

FrameBuffer Quadrants() {
    // 4x4: red, green / blue, black quadrants of 2x2.
    FrameBuffer frame;
    frame.Resize(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            frame.Row(y)[x] = y < 2 ? (x < 2 ? 0xFF0000 : 0x00FF00) : (x < 2 ? 0x0000FF : 0);
        }
    }
    return frame;
}

TEST(Thumbnail, EachPixelIsTheAverageOfThePixelsBehindIt) {
    FrameBuffer target;
    target.Resize(4, 3);
    DrawScaled(Quadrants(), target, {1, 1, 2, 2});
    EXPECT_EQ(target.Pixel(1, 1), 0xFF0000u);
    EXPECT_EQ(target.Pixel(2, 1), 0x00FF00u);
    EXPECT_EQ(target.Pixel(1, 2), 0x0000FFu);
    EXPECT_EQ(target.Pixel(2, 2), 0u);
    EXPECT_EQ(target.Pixel(0, 0), kWhitePixel);  // outside the rectangle
    EXPECT_EQ(target.Pixel(3, 2), kWhitePixel);

    FrameBuffer one;
    one.Resize(1, 1);
    DrawScaled(Quadrants(), one, {0, 0, 1, 1});
    EXPECT_EQ(one.Pixel(0, 0), 0x3F3F3Fu);  // a quarter of each colour
}

TEST(Thumbnail, EnlargesAndCutsAtTheTargetsEdge) {
    FrameBuffer target;
    target.Resize(5, 5);
    DrawScaled(Quadrants(), target, {-4, -4, 8, 8});  // only the black quadrant shows
    EXPECT_EQ(target.Pixel(0, 0), 0u);
    EXPECT_EQ(target.Pixel(3, 3), 0u);
    EXPECT_EQ(target.Pixel(4, 4), kWhitePixel);
    DrawScaled(FrameBuffer(), target, {0, 0, 5, 5});  // nothing to draw
    EXPECT_EQ(target.Pixel(4, 4), kWhitePixel);
}

}  // namespace
}  // namespace qvn::admin
