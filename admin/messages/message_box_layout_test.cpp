/*
 * Traces the layout with worked numbers for an OK box with one short line, and for a Yes/No box
 * whose second line is wider than the row of buttons.
 */
#include "admin/messages/message_box_layout.h"

#include <gtest/gtest.h>

namespace qvn::admin {
namespace {

TEST(MessageBoxLayoutTest, AShortOneLineBoxIsAsWideAsItsButtonsAllow) {
    const int widths[] = {60};
    const MessageBoxLayout layout = LayoutMessageBox(widths, /*yes_no=*/false);
    EXPECT_EQ(layout.client_width, 75 + 75 + 20 + 40);
    EXPECT_EQ(layout.client_height, 16 + 70);
    EXPECT_EQ(layout.labels_left, 105 - 30);
    EXPECT_EQ(layout.first.caption, "&OK");
    // 75 / 2 rounds down to 37, so OK starts 37 pixels left of the middle at 105.
    EXPECT_EQ(layout.first.left, 105 - 37);
    EXPECT_EQ(layout.first.top, 86 - 40);
    EXPECT_FALSE(layout.second.visible);
}

TEST(MessageBoxLayoutTest, TwoLinesGrowToTheWidestLineAndFormOneCentredBlock) {
    const int widths[] = {170, 412};  // "Unable to save data to file:" and a long path
    const MessageBoxLayout layout = LayoutMessageBox(widths, /*yes_no=*/true);
    // 412 plus the 40-pixel side margin gives 452; the label block then starts 412 / 2 = 206 left
    // of the middle at 226.
    EXPECT_EQ(layout.client_width, 452);
    EXPECT_EQ(layout.label_tops, (std::vector<int>{16, 32}));
    // The last top, 32, plus 70 gives 102, and the buttons sit at 102 - 40 = 62.
    EXPECT_EQ(layout.client_height, 102);
    EXPECT_EQ(layout.labels_left, 226 - 206);
    EXPECT_EQ(layout.first.caption, "&Yes");
    EXPECT_EQ(layout.first.left, 226 - 75 - 10);
    EXPECT_EQ(layout.second.caption, "&No");
    // No starts 10 pixels right of the middle: 226 + 10.
    EXPECT_EQ(layout.second.left, 236);
    EXPECT_EQ(layout.second.top, 62);
    EXPECT_TRUE(layout.second.visible);
}

}  // namespace
}  // namespace qvn::admin
