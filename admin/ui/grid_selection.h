// The host grid's marks and the rules by which mouse clicks and keys change
// them: Ctrl toggles single rows, Shift marks a range from the marked block's
// nearer or farther end, other keys clear the marks. Row 0 is the header,
// row 1 the "ADD NEW HOST" row, Host rows start at row 2. Plain C++: the
// grid widget feeds it events and paints what it says.
//
//   GridSelection selection(5);      // three Hosts
//   selection.KeyDown(GridKey::Shift);
//   selection.MouseDown(MouseButton::Left, 4);  // marks rows 2 (current) to 4
#pragma once

#include <vector>

namespace qvn::admin {

inline constexpr int kHeaderRow = 0;
inline constexpr int kAddNewHostRow = 1;
inline constexpr int kFirstHostRow = 2;

enum class GridKey { Ctrl, Shift, Alt, Enter, Delete, Other };
enum class MouseButton { Left, Right, Middle };

// What a key asks the window to run after the marks have changed.
enum class GridCommand { None, Repaint, Disconnect, Properties, DeleteHosts };

struct GridModifiers {
    bool ctrl = false;
    bool alt = false;
};

class GridSelection {
  public:
    explicit GridSelection(int row_count);

    int RowCount() const { return static_cast<int>(marks_.size()); }
    int CurrentRow() const { return current_row_; }
    void SetCurrentRow(int row);
    bool IsMarked(int row) const;
    void SetMarked(int row, bool marked);
    bool AnyHostMarked() const;
    void ClearMarks();
    void SelectAllHosts();

    // The rows every Host operation acts on: the marked Host rows top to
    // bottom, or the current row alone when none is marked and it is a Host row.
    std::vector<int> SelectedHostRows() const;
    int MarkedHostCount() const;

    void AppendRow();
    // Removes a row; the rows below move up with their marks.
    void RemoveRow(int row);

    GridCommand KeyDown(GridKey key, GridModifiers modifiers);
    void KeyUp();
    // Forgets held modifiers, as when the pop-up menu opens.
    void ReleaseModifiers();
    // A press over `row` (-1 when no cell is under the pointer); returns false
    // when the click left everything as it was (a right click on a marked row).
    bool MouseDown(MouseButton button, int row);

    bool CtrlHeld() const { return ctrl_held_; }
    bool ShiftHeld() const { return shift_held_; }

  private:
    int FirstMarkedHostRow() const;
    int LastMarkedHostRow() const;
    bool HasGapGoingDown(int from, int to) const;
    bool HasGapGoingUp(int from, int to) const;
    void CtrlClick();
    void ShiftClick();

    std::vector<bool> marks_;
    int current_row_ = kAddNewHostRow;
    bool ctrl_held_ = false;
    bool shift_held_ = false;
    int range_start_ = 0;
    int range_end_ = 0;
    int last_shift_click_row_ = 0;
    int ctrl_anchor_row_ = 0;
};

}  // namespace qvn::admin
