/*
 * Checks LayOutMessageBox, writing each expected value as the sum it comes from: button widths,
 * the gap and the margins for the width, and centre minus half a width for each left edge.
 */
#include "hostconfig/core/message_box_layout.h"

#include <gtest/gtest.h>

namespace qvn::hostconfig {
namespace {

TEST(MessageBoxLayoutTest, OneShortLineWithOKOnly) {
    const MessageBoxLayout layout = LayOutMessageBox({60}, false);
    EXPECT_EQ(layout.client_width, 75 + 75 + 20 + 40);
    EXPECT_EQ(layout.client_height, 16 + 70);
    EXPECT_EQ(layout.buttons_top, 86 - 40);
    // 37 is half of the 75-pixel button width, rounded down by integer division.
    EXPECT_EQ(layout.first_button_left, 105 - 37);  // centred
    EXPECT_EQ(layout.labels_left, 105 - 30);
}

TEST(MessageBoxLayoutTest, LinesStack16ApartAndCentreAsABlock) {
    const MessageBoxLayout layout = LayOutMessageBox({300, 120}, false);
    EXPECT_EQ(layout.label_tops, (std::vector<int>{16, 32}));
    EXPECT_EQ(layout.client_width, 340);
    EXPECT_EQ(layout.client_height, 32 + 70);
    EXPECT_EQ(layout.labels_left, 20);
}

TEST(MessageBoxLayoutTest, YesAndNoStand10PixelsFromTheCentre) {
    const MessageBoxLayout layout = LayOutMessageBox({400}, true);
    EXPECT_EQ(layout.client_width, 440);
    // The Yes button's right edge and the No button's left edge lie 10 pixels either side of the
    // centre at 220.
    EXPECT_EQ(layout.first_button_left + kMessageBoxButtonWidth, 220 - 10);
    EXPECT_EQ(layout.second_button_left, 220 + 10);
}

}  // namespace
}  // namespace qvn::hostconfig
