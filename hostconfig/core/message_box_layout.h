// Where the tool's message box puts its lines and buttons: one label per
// line, centred as a block, and one or two 75 x 25 buttons below.
//
//   MessageBoxLayout layout = LayOutMessageBox({120}, false);  // one line, OK only
//   // layout.client_width == 210, layout.client_height == 86
#pragma once

#include <vector>

namespace qvn::hostconfig {

inline constexpr int kMessageBoxButtonWidth = 75;
inline constexpr int kMessageBoxButtonHeight = 25;

struct MessageBoxLayout {
    int client_width = 0;
    int client_height = 0;
    int labels_left = 0;          // every label starts here
    std::vector<int> label_tops;  // one per line
    int first_button_left = 0;    // "&OK" or "&Yes"
    int second_button_left = 0;   // "&No"; unused without yes/no
    int buttons_top = 0;
};

// `label_widths` are the widths of the lines as drawn, in order.
MessageBoxLayout LayOutMessageBox(const std::vector<int>& label_widths, bool yes_no);

}  // namespace qvn::hostconfig
