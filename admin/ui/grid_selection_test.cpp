/*
 * Drives GridSelection through short scripts of key and mouse events and compares the resulting
 * Host marks and current row with expected strings. Play turns script words into KeyDown, KeyUp,
 * MouseDown and SelectAllHosts calls, and Marks renders rows 2 and up as '*' for marked and '-'
 * for unmarked. A parameterised suite covers the Ctrl, Shift, right-click and plain-click rules.
 * Separate tests check the commands Enter and Delete return, the rows SelectedHostRows reports,
 * and how marks follow RemoveRow and AppendRow.
 */
#include "admin/ui/grid_selection.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace qvn::admin {
namespace {

// Every selection here has kHostCount + kFirstHostRow = 10 rows, so the Hosts are rows 2 to 9 and
// each marks string has 8 characters.
constexpr int kHostCount = 8;  // rows 2 to 9

// Runs a script of grid events: "ctrl" / "shift" key down, "up" key up,
// "other" any other key, "L5" / "R5" a left / right press on row 5,
// "all" Ctrl+A.
void Play(GridSelection& selection, const std::string& script) {
    std::istringstream words(script);
    std::string word;
    while (words >> word) {
        if (word == "ctrl") {
            selection.KeyDown(GridKey::Ctrl, {});
        } else if (word == "shift") {
            selection.KeyDown(GridKey::Shift, {});
        } else if (word == "up") {
            selection.KeyUp();
        } else if (word == "other") {
            selection.KeyDown(GridKey::Other, {});
        } else if (word == "all") {
            // The key goes in before SelectAllHosts so that the Ctrl+A key press cannot clear the
            // marks that SelectAllHosts then sets.
            selection.KeyDown(GridKey::Other, {.ctrl = true});
            selection.SelectAllHosts();
        } else if (word[0] == 'L' || word[0] == 'R') {
            // The row is the rest of the word, so "L12" clicks row 12; no "up" word comes between
            // clicks, so a held Ctrl or Shift applies to every later click.
            selection.MouseDown(word[0] == 'L' ? MouseButton::Left : MouseButton::Right,
                                std::stoi(word.substr(1)));
        } else {
            // An unknown word fails the test but the rest of the script still plays.
            ADD_FAILURE() << "unknown script word " << word;
        }
    }
}

// Marks of the Host rows as "-" and "*", row 2 first.
std::string Marks(const GridSelection& selection) {
    std::string marks;
    // The count starts at kFirstHostRow, so the header and "ADD NEW HOST" rows never appear in the
    // string.
    for (int row = kFirstHostRow; row < selection.RowCount(); ++row) {
        marks += selection.IsMarked(row) ? '*' : '-';
    }
    return marks;
}

struct SelectionCase {
    const char* name;
    const char* script;
    const char* marks;  // rows 2..9
    int current_row;
};

class GridSelectionTest : public testing::TestWithParam<SelectionCase> {};

TEST_P(GridSelectionTest, MarksFollowTheRules) {
    // Each case starts from a fresh grid whose current row is "ADD NEW HOST".
    GridSelection selection(kHostCount + kFirstHostRow);
    Play(selection, GetParam().script);
    EXPECT_EQ(Marks(selection), GetParam().marks);
    EXPECT_EQ(selection.CurrentRow(), GetParam().current_row);
}

// Example "ShiftBelowRangeWithGapStartsAtNearerEnd": Ctrl stays held, so L4 marks rows 3 and 4 and
// L6 adds row 6; Shift L8 then marks 6 to 8 only, giving "----***-".
INSTANTIATE_TEST_SUITE_P(
    Cases, GridSelectionTest,
    testing::Values(
        SelectionCase{"PlainClickMovesCurrentRowOnly", "L4", "--------", 4},
        SelectionCase{"CtrlClickMarksAnchorAndClickedRow", "L3 ctrl L6", "-*--*---", 6},
        SelectionCase{"CtrlClickOnAddRowAnchorsNothing", "L1 ctrl L6", "----*---", 6},
        SelectionCase{"CtrlClickAddsToExistingMarks", "L3 ctrl L6 up ctrl L8", "-*--*-*-", 8},
        SelectionCase{"CtrlClickUnmarksMarkedRow", "L3 ctrl L6 L3", "----*---", 3},
        SelectionCase{"ShiftClickMarksRangeDown", "L3 shift L6", "-****---", 6},
        SelectionCase{"ShiftClickMarksRangeUp", "L6 shift L3", "-****---", 3},
        SelectionCase{"ShiftClickOnAddRowStartsAtFirstHost", "L4 shift L1", "***-----", 2},
        SelectionCase{"ShiftBelowRangeExtendedUpwardsStartsAtItsLowerEnd",
                      "L5 shift L3 up shift L8", "---****-", 8},
        SelectionCase{"ShiftBelowRangeExtendedDownwardsKeepsItsUpperEnd", "L3 shift L5 up shift L8",
                      "-******-", 8},
        SelectionCase{"ShiftBelowRangeWithGapStartsAtNearerEnd", "L3 ctrl L4 L6 up shift L8",
                      "----***-", 8},
        SelectionCase{"ShiftAboveRangeWithGapEndsAtNearerEnd", "L3 ctrl L5 L6 up shift L2",
                      "**------", 2},
        SelectionCase{"ShiftInsideRangeKeepsThePartTowardsItsNearerEnd", "L3 shift L8 L7",
                      "-----**-", 7},
        SelectionCase{"OtherKeyClearsMarks", "L3 shift L6 up other", "--------", 6},
        SelectionCase{"CtrlAMarksEveryHost", "L3 all", "********", 3},
        SelectionCase{"RightClickOnMarkedRowKeepsMarks", "L3 shift L6 up R4", "-****---", 6},
        SelectionCase{"RightClickOnUnmarkedRowSelectsIt", "L3 shift L6 up R8", "--------", 8},
        SelectionCase{"PlainClickClearsMarks", "L3 shift L6 up L7", "--------", 7}),
    [](const testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

// Each Enter variant must both clear the marks and pick its own command: no modifier gives
// Repaint, Ctrl gives Disconnect, Alt gives Properties.
TEST(GridSelectionKeys, EnterClearsMarksAndPicksItsCommand) {
    struct {
        GridModifiers modifiers;
        GridCommand command;
    } cases[] = {{{}, GridCommand::Repaint},
                 {{.ctrl = true}, GridCommand::Disconnect},
                 {{.alt = true}, GridCommand::Properties}};
    for (const auto& entry : cases) {
        GridSelection selection(kHostCount + kFirstHostRow);
        selection.SelectAllHosts();
        EXPECT_EQ(selection.KeyDown(GridKey::Enter, entry.modifiers), entry.command);
        EXPECT_FALSE(selection.AnyHostMarked());
    }
    // Delete, unlike Enter, keeps all 8 marks so that DeleteHosts still has every marked row to
    // act on.
    GridSelection selection(kHostCount + kFirstHostRow);
    selection.SelectAllHosts();
    EXPECT_EQ(selection.KeyDown(GridKey::Delete, {}), GridCommand::DeleteHosts);
    EXPECT_EQ(selection.MarkedHostCount(), kHostCount);
}

TEST(GridSelectionRows, SelectedHostsAreMarkedRowsOrTheCurrentHostRow) {
    GridSelection selection(kHostCount + kFirstHostRow);
    // A fresh selection's current row is 1, which is not a Host row, so nothing is selected.
    EXPECT_TRUE(selection.SelectedHostRows().empty());  // current row is "ADD NEW HOST"
    selection.SetCurrentRow(5);
    EXPECT_EQ(selection.SelectedHostRows(), std::vector<int>{5});
    // The current row 5 acts as the Ctrl anchor, so clicking 3 and then 7 marks rows 5, 3 and 7,
    // which are returned in ascending order.
    Play(selection, "ctrl L3 L7 up");
    EXPECT_EQ(selection.SelectedHostRows(), (std::vector<int>{3, 5, 7}));
}

TEST(GridSelectionRows, RemovingARowMovesTheMarksBelowItUp) {
    GridSelection selection(kHostCount + kFirstHostRow);
    // This marks rows 3, 4 and 6; removing row 4 drops its mark and moves row 6's mark up to row
    // 5, leaving 7 Host rows, and the appended row comes in unmarked.
    Play(selection, "L3 ctrl L4 L6 up");
    selection.RemoveRow(4);
    EXPECT_EQ(Marks(selection), "-*-*---");
    selection.AppendRow();
    EXPECT_EQ(Marks(selection), "-*-*----");
}

}  // namespace
}  // namespace qvn::admin
