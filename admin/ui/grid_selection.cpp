/*
 * Tracks the Host grid's current row and per-row marks, and turns key and mouse events into mark
 * changes and commands. Marks live in a vector indexed by grid row, and rows below kFirstHostRow
 * are never marked. Ctrl and Shift presses are remembered from KeyDown until KeyUp, and MouseDown
 * uses them to toggle one row, mark a contiguous range, or clear all marks. Held rows (range ends,
 * last Shift-click, Ctrl anchor) use 0 for none and move up when RemoveRow drops a row above them.
 */
#include "admin/ui/grid_selection.h"

#include <algorithm>

namespace qvn::admin {

// At least kFirstHostRow entries are kept so the rows above the Hosts always have slots; a
// row_count of 0 still gives kFirstHostRow unmarked entries.
GridSelection::GridSelection(int row_count)
    : marks_(static_cast<size_t>(std::max(row_count, kFirstHostRow)), false) {}

void GridSelection::SetCurrentRow(int row) {
    // Out-of-range rows, the header row among them, are ignored and the current row stays.
    if (row >= kAddNewHostRow && row < RowCount()) {
        current_row_ = row;
    }
}

bool GridSelection::IsMarked(int row) const {
    // Rows below kFirstHostRow always answer false, so callers may pass 0 for none.
    return row >= kFirstHostRow && row < RowCount() && marks_[static_cast<size_t>(row)];
}

void GridSelection::SetMarked(int row, bool marked) {
    if (row >= kFirstHostRow && row < RowCount()) {
        marks_[static_cast<size_t>(row)] = marked;
    }
}

bool GridSelection::AnyHostMarked() const {
    // Relies on 0 never being a Host row, as FirstMarkedHostRow answers 0 for none.
    return FirstMarkedHostRow() != 0;
}

void GridSelection::ClearMarks() {
    std::fill(marks_.begin(), marks_.end(), false);
}

void GridSelection::SelectAllHosts() {
    for (int row = kFirstHostRow; row < RowCount(); ++row) {
        marks_[static_cast<size_t>(row)] = true;
    }
}

std::vector<int> GridSelection::SelectedHostRows() const {
    std::vector<int> rows;
    for (int row = kFirstHostRow; row < RowCount(); ++row) {
        if (IsMarked(row)) {
            rows.push_back(row);
        }
    }
    // With nothing marked, the current row stands in when it is a Host row, so actions still get
    // one target.
    if (rows.empty() && current_row_ >= kFirstHostRow) {
        rows.push_back(current_row_);
    }
    return rows;
}

int GridSelection::MarkedHostCount() const {
    // Counting starts at kFirstHostRow, which the constructor keeps within marks_.
    return static_cast<int>(std::count(marks_.begin() + kFirstHostRow, marks_.end(), true));
}

void GridSelection::AppendRow() {
    marks_.push_back(false);
}

void GridSelection::RemoveRow(int row) {
    if (row < kFirstHostRow || row >= RowCount()) {
        return;
    }
    // Later rows move up one; each held row past the removed one follows, and one equal to it
    // becomes 0 (none).
    marks_.erase(marks_.begin() + row);
    const auto fix = [row](int& held) {
        if (held > row) {
            --held;
        } else if (held == row) {
            held = 0;
        }
    };
    fix(range_start_);
    fix(range_end_);
    fix(last_shift_click_row_);
    fix(ctrl_anchor_row_);
    // The current row is only clamped to the new last row, not shifted like the held rows.
    if (current_row_ >= RowCount()) {
        current_row_ = RowCount() - 1;
    }
}

int GridSelection::FirstMarkedHostRow() const {
    for (int row = kFirstHostRow; row < RowCount(); ++row) {
        if (IsMarked(row)) {
            return row;
        }
    }
    return 0;
}

int GridSelection::LastMarkedHostRow() const {
    for (int row = RowCount() - 1; row >= kFirstHostRow; --row) {
        if (IsMarked(row)) {
            return row;
        }
    }
    return 0;
}

// Modifier keys only record state; Enter and other keys drop the marks, and Delete keeps them for
// DeleteHosts.
GridCommand GridSelection::KeyDown(GridKey key, GridModifiers modifiers) {
    switch (key) {
        case GridKey::Ctrl:
            // Key repeat while Ctrl is held is ignored, so the anchor is set once per press.
            if (!ctrl_held_) {
                ctrl_held_ = true;
                // The anchor is the current row only when nothing is marked and it is not the
                // add-new row; otherwise 0 means no anchor.
                ctrl_anchor_row_ = AnyHostMarked() ? 0 : current_row_;
                if (current_row_ == kAddNewHostRow) {
                    ctrl_anchor_row_ = 0;
                }
            }
            return GridCommand::None;
        case GridKey::Shift:
            if (!shift_held_) {
                // The range starts as the current row, or spans first to last marked row when any
                // are marked.
                range_start_ = range_end_ = current_row_;
                if (AnyHostMarked()) {
                    range_start_ = FirstMarkedHostRow();
                    range_end_ = LastMarkedHostRow();
                }
                shift_held_ = true;
            }
            return GridCommand::None;
        case GridKey::Alt:
            return GridCommand::None;
        case GridKey::Enter:
            ClearMarks();
            if (modifiers.ctrl) {
                return GridCommand::Disconnect;
            }
            // Ctrl wins over Alt when both are held.
            return modifiers.alt ? GridCommand::Properties : GridCommand::Repaint;
        case GridKey::Delete:
            return GridCommand::DeleteHosts;
        case GridKey::Other:
            ClearMarks();
            return GridCommand::Repaint;
    }
    return GridCommand::None;
}

// Any key release drops both remembered modifiers, not just the key released.
void GridSelection::KeyUp() {
    ReleaseModifiers();
}

void GridSelection::ReleaseModifiers() {
    ctrl_held_ = shift_held_ = false;
}

bool GridSelection::MouseDown(MouseButton button, int row) {
    if (button == MouseButton::Right) {
        // A right-click on a marked row changes nothing and answers false, leaving the marks as
        // they are.
        if (IsMarked(row)) {
            return false;
        }
    }
    // Clicks on the header row keep the current row.
    if (row > kHeaderRow) {
        SetCurrentRow(row);
    }
    // A range end on the add-new row moves to the first Host, so ranges cover Host rows only.
    if (range_end_ == kAddNewHostRow) {
        range_end_ = kFirstHostRow;
    }
    if (range_start_ == kAddNewHostRow) {
        range_start_ = kFirstHostRow;
    }
    if (ctrl_held_) {
        CtrlClick();
    } else if (shift_held_) {
        ShiftClick();
    } else {
        ClearMarks();
    }
    return true;
}

void GridSelection::CtrlClick() {
    // A Ctrl-click on a marked row unmarks only that row; on an unmarked row it marks it and the
    // anchor row, where SetMarked ignores an anchor of 0. Either way the anchor is used once.
    if (IsMarked(current_row_)) {
        SetMarked(current_row_, false);
        ctrl_anchor_row_ = 0;
        return;
    }
    SetMarked(current_row_, true);
    SetMarked(ctrl_anchor_row_, true);
    ctrl_anchor_row_ = 0;
}

// An unmarked row followed, further down, by a marked one.
bool GridSelection::HasGapGoingDown(int from, int to) const {
    // Scans top to bottom; marks on rows 2 and 4 with row 3 unmarked answer true.
    bool unmarked_seen = false;
    for (int row = from; row <= to; ++row) {
        if (!IsMarked(row)) {
            unmarked_seen = true;
        } else if (unmarked_seen) {
            return true;
        }
    }
    return false;
}

// An unmarked row followed, further up, by a marked one.
bool GridSelection::HasGapGoingUp(int from, int to) const {
    bool unmarked_seen = false;
    for (int row = from; row >= to; --row) {
        if (!IsMarked(row)) {
            unmarked_seen = true;
        } else if (unmarked_seen) {
            return true;
        }
    }
    return false;
}

void GridSelection::ShiftClick() {
    // Without Host rows there is nothing to mark.
    if (RowCount() <= kFirstHostRow) {
        return;
    }
    if (current_row_ == kAddNewHostRow) {
        current_row_ = kFirstHostRow;
    }
    const int cur = current_row_;
    int first = 0;
    int last = 0;
    // Click above the range: with range 4..6 fully marked and no earlier Shift-click (0), rows 2
    // to 6 are marked; had the last Shift-click been row 6, a click on 2 marks 2 to 4.
    if (cur < range_end_ && cur < range_start_) {
        const bool gap = HasGapGoingDown(range_start_, range_end_);
        last = (gap || last_shift_click_row_ > range_start_) ? range_start_ : range_end_;
        first = cur;
    } else if (cur > range_end_ && cur > range_start_) {
        const bool gap = HasGapGoingUp(range_end_, range_start_);
        first = (gap || last_shift_click_row_ < range_end_) ? range_end_ : range_start_;
        last = cur;
    } else if (range_end_ - cur < cur - range_start_) {
        first = cur;
        last = range_end_;
    } else {
        first = range_start_;
        last = cur;
    }
    range_start_ = first;
    range_end_ = last;
    last_shift_click_row_ = cur;
    // The new range replaces all earlier marks, including Ctrl-click marks outside it.
    ClearMarks();
    for (int row = first; row <= last; ++row) {
        SetMarked(row, true);
    }
}

}  // namespace qvn::admin
