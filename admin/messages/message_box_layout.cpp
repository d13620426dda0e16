/*
 * Computes the message box geometry from the line widths alone. Lines stack 16 pixels apart from y
 * = 16. The box is as wide as its widest line or its row of two buttons, whichever is larger, plus
 * the side margin. The buttons sit 40 pixels above the bottom, centred as a pair or alone.
 */
#include "admin/messages/message_box_layout.h"

#include <algorithm>

namespace qvn::admin {
namespace {

constexpr int kLineSpacing = 16;
constexpr int kButtonGap = 20;
constexpr int kSideMargin = 40;
constexpr int kBottomRoom = 70;
constexpr int kButtonsFromBottom = 40;

}  // namespace

MessageBoxLayout LayoutMessageBox(std::span<const int> label_widths, bool yes_no) {
    MessageBoxLayout layout;
    int widest = 0;
    for (size_t line = 0; line < label_widths.size(); ++line) {
        // The top of line n is 16 * (n + 1): 16, 32, 48, and so on.
        layout.label_tops.push_back(kLineSpacing * static_cast<int>(line) + kLineSpacing);
        widest = std::max(widest, label_widths[line]);
    }
    // With no lines at all, the height is still worked out as for one line.
    const int last_top = layout.label_tops.empty() ? kLineSpacing : layout.label_tops.back();
    // The floor is the room two buttons and their gap need, so a 60-wide line still gives 75 + 75
    // + 20 + 40 = 210.
    layout.client_width = std::max(widest, 2 * kMessageBoxButtonWidth + kButtonGap) + kSideMargin;
    layout.client_height = last_top + kBottomRoom;
    const int middle = layout.client_width / 2;
    // The lines form one left-aligned block centred on the widest line; the halving rounds toward
    // zero.
    layout.labels_left = middle - widest / 2;
    const int buttons_top = layout.client_height - kButtonsFromBottom;
    if (yes_no) {
        // Yes and No stand 10 pixels either side of the middle, which leaves a 20-pixel gap.
        layout.first = {"&Yes", middle - kMessageBoxButtonWidth - 10, buttons_top, true};
        layout.second = {"&No", middle + 10, buttons_top, true};
    } else {
        layout.first = {"&OK", middle - kMessageBoxButtonWidth / 2, buttons_top, true};
        // An OK box still has a second button, with no caption and hidden.
        layout.second = {"", 0, 0, false};
    }
    return layout;
}

}  // namespace qvn::admin
