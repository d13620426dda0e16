// The geometry of the Admin's own message box as a pure function: where its
// lines and its one or two buttons go and how large its client area is, given
// the widths its lines take. The Qt box (admin/ui) places its widgets by it.
//
//   MessageBoxLayout layout = LayoutMessageBox({label_width_1, label_width_2}, /*yes_no=*/true);
//   dialog.setFixedSize(layout.client_width, layout.client_height);
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace qvn::admin {

inline constexpr int kMessageBoxButtonWidth = 75;
inline constexpr int kMessageBoxButtonHeight = 25;

struct BoxButton {
    std::string_view caption;  // "&Yes", "&No" or "&OK"
    int left = 0;
    int top = 0;
    bool visible = true;
};

struct MessageBoxLayout {
    int client_width = 0;
    int client_height = 0;
    int labels_left = 0;          // every line starts here: one left-aligned block
    std::vector<int> label_tops;  // one per line
    BoxButton first;              // answers true
    BoxButton second;             // answers false; hidden in an OK box, Esc still presses it
};

// label_widths: the width of each line as drawn, at least one line.
MessageBoxLayout LayoutMessageBox(std::span<const int> label_widths, bool yes_no);

}  // namespace qvn::admin
