/*
 * Lays out the message box from the drawn widths of its lines. Labels stack 16 pixels apart, and
 * the client area fits the widest line or two buttons with a 20-pixel gap, whichever is wider,
 * plus 40 pixels. Buttons sit 40 pixels above the bottom: one alone is centred, and two stand 10
 * pixels either side of the centre.
 */
#include "hostconfig/core/message_box_layout.h"

#include <algorithm>

namespace qvn::hostconfig {

MessageBoxLayout LayOutMessageBox(const std::vector<int>& label_widths, bool yes_no) {
    constexpr int kFirstLabelTop = 16;
    constexpr int kLineHeight = 16;
    MessageBoxLayout layout;
    int widest = 0;
    for (size_t line = 0; line < label_widths.size(); ++line) {
        layout.label_tops.push_back(kFirstLabelTop + kLineHeight * static_cast<int>(line));
        widest = std::max(widest, label_widths[line]);
    }
    // With no lines, the height is computed as if one line stood at the first top.
    const int last_label_top =
        layout.label_tops.empty() ? kFirstLabelTop : layout.label_tops.back();
    // For lines of 300 and 120 pixels, 300 beats the buttons' 170, so the width is 340 and the
    // labels start at 170 − 150 = 20.
    layout.client_width = std::max(widest, 2 * kMessageBoxButtonWidth + 20) + 40;
    layout.client_height = last_label_top + 70;
    const int centre = layout.client_width / 2;
    layout.labels_left = centre - widest / 2;
    layout.buttons_top = layout.client_height - 40;
    if (yes_no) {
        layout.first_button_left = centre - 10 - kMessageBoxButtonWidth;
        layout.second_button_left = centre + 10;
    } else {
        layout.first_button_left = centre - kMessageBoxButtonWidth / 2;
    }
    return layout;
}

}  // namespace qvn::hostconfig
