/*
 * Checks ComputeActionStates over every mix of marked states on four Host rows (Disconnected,
 * Connected, ConnectionWait, Connected), and ActivateRow over row kinds and screen-window flags.
 * Enabled actions are compared as one string of letters, built in a fixed order.
 */
#include "admin/ui/action_states.h"

#include <gtest/gtest.h>

#include <string>

#include "admin/ui/grid_selection.h"

namespace qvn::admin {
namespace {

// Enabled actions as letters: c connect, d disconnect, f full control,
// v view, p power down, s shut down, r reboot, l log off, x delete,
// o properties.
std::string Letters(const ActionStates& states) {
    std::string letters;
    // This order fixes the letter order of every expected string in the cases below.
    const std::pair<bool, char> flags[] = {
        {states.connect, 'c'},        {states.disconnect, 'd'}, {states.full_control, 'f'},
        {states.view_screen, 'v'},    {states.power_down, 'p'}, {states.shut_down, 's'},
        {states.reboot, 'r'},         {states.log_off, 'l'},    {states.delete_host, 'x'},
        {states.properties_host, 'o'}};
    for (const auto& [enabled, letter] : flags) {
        if (enabled) {
            letters += letter;
        }
    }
    return letters;
}

// name also becomes the test's suffix through the name generator of the suite.
struct ActionCase {
    const char* name;
    const char* marked;  // which of the rows D, C, W, C are marked, as "*" / "-"
    int current_row;
    const char* enabled;
};

class ActionStatesTest : public testing::TestWithParam<ActionCase> {};

TEST_P(ActionStatesTest, EnabledActionsFollowMarkedStates) {
    const HostState states[] = {HostState::Disconnected, HostState::Connected,
                                HostState::ConnectionWait, HostState::Connected};
    HostRowStates rows;
    for (size_t index = 0; index < 4; ++index) {
        // marked must hold at least four characters; only '*' marks a row.
        rows.push_back({states[index], GetParam().marked[index] == '*'});
    }
    EXPECT_EQ(Letters(ComputeActionStates(rows, GetParam().current_row)), GetParam().enabled);
}

// The cases take row 1 as the add-new row and rows 2 to 4 as the first three Hosts. Trace of
// MarkedDisconnectedAndWaiting: marked 2, disconnected 1, connected 0, so connect and disconnect
// are on, screen and power are off, and delete is on: "cdx".
INSTANTIATE_TEST_SUITE_P(
    EveryMix, ActionStatesTest,
    testing::Values(ActionCase{"MarkedDisconnected", "*---", 2, "cx"},
                    ActionCase{"MarkedConnected", "-*--", 2, "dfvpsrlx"},
                    ActionCase{"MarkedWaiting", "--*-", 2, "dx"},
                    ActionCase{"MarkedDisconnectedAndConnected", "**--", 2, "cdfvpsrlx"},
                    ActionCase{"MarkedDisconnectedAndWaiting", "*-*-", 2, "cdx"},
                    ActionCase{"MarkedConnectedAndWaiting", "-**-", 2, "dfvpsrlx"},
                    ActionCase{"MarkedAllThreeStates", "***-", 2, "cdfvpsrlx"},
                    ActionCase{"MarkedWhileOnAddRow", "-*--", 1, "dfvpsrlx"},
                    ActionCase{"NothingMarkedOnAddRow", "----", 1, ""},
                    ActionCase{"NothingMarkedOnDisconnected", "----", 2, "cxo"},
                    ActionCase{"NothingMarkedOnConnected", "----", 3, "dfvpsrlxo"},
                    ActionCase{"NothingMarkedOnWaiting", "----", 4, "dxo"}),
    [](const testing::TestParamInfo<ActionCase>& info) { return info.param.name; });

// Designated initializers leave the unnamed window flags false; the closing case shows that
// closing is checked before control_mode.
TEST(RowActivation, DoubleClickPicksTheActionByRowStateAndWindow) {
    EXPECT_EQ(ActivateRow(kAddNewHostRow, HostState::Disconnected, {}), RowActivation::AddHost);
    EXPECT_EQ(ActivateRow(2, HostState::Disconnected, {}), RowActivation::Connect);
    EXPECT_EQ(ActivateRow(2, HostState::ConnectionWait, {}), RowActivation::None);
    EXPECT_EQ(ActivateRow(2, HostState::Connected, {}), RowActivation::FullControl);
    EXPECT_EQ(ActivateRow(2, HostState::Connected, {.exists = true, .control_mode = true}),
              RowActivation::FullControl);
    EXPECT_EQ(ActivateRow(2, HostState::Connected, {.exists = true}), RowActivation::ViewScreen);
    EXPECT_EQ(ActivateRow(2, HostState::Connected, {.exists = true, .closing = true}),
              RowActivation::None);
}

}  // namespace
}  // namespace qvn::admin
