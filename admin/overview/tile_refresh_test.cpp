#include "admin/overview/tile_refresh.h"

#include <gtest/gtest.h>

namespace qvn::admin {
namespace {

TEST(TileRefresh, DrawsOnlyChangedFramesAndAtMostOnceASecond) {
    TileRefresh refresh;
    EXPECT_FALSE(refresh.Due(0));  // nothing came yet
    refresh.FrameChanged();
    EXPECT_TRUE(refresh.Due(5));  // the first picture at once
    EXPECT_FALSE(refresh.Due(6));
    refresh.FrameChanged();
    refresh.FrameChanged();
    EXPECT_FALSE(refresh.Due(500));
    EXPECT_FALSE(refresh.Due(1004));
    EXPECT_TRUE(refresh.Due(1005));   // one drawing for both bands
    EXPECT_FALSE(refresh.Due(5000));  // a quiet screen costs nothing
    refresh.FrameChanged();
    EXPECT_TRUE(refresh.Due(5001));
}

}  // namespace
}  // namespace qvn::admin
