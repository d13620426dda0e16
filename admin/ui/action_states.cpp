/*
 * Derives which Host actions are enabled from the marked rows and the current grid row, and picks
 * what activating a row runs. When any row is marked, the marked rows decide connect, disconnect,
 * screen and power actions and the current row's state is ignored.
 */
#include "admin/ui/action_states.h"

#include <cstddef>

#include "admin/ui/grid_selection.h"

namespace qvn::admin {
namespace {

// Full control, view screen and the four power actions always share one enabled state.
void SetScreenAndPower(ActionStates& states, bool enabled) {
    states.full_control = states.view_screen = enabled;
    states.power_down = states.shut_down = states.reboot = states.log_off = enabled;
}

}  // namespace

ActionStates ComputeActionStates(const HostRowStates& rows, int current_row) {
    // Only marked rows are counted; a marked ConnectionWait row adds to marked but to neither
    // other count.
    int marked = 0;
    int disconnected = 0;
    int connected = 0;
    for (const HostRowMark& row : rows) {
        if (row.marked) {
            ++marked;
            disconnected += row.state == HostState::Disconnected ? 1 : 0;
            connected += row.state == HostState::Connected ? 1 : 0;
        }
    }
    ActionStates states;
    // Grid rows are offset by kFirstHostRow from entries of rows; a row above it, or past the last
    // entry, is not a Host.
    const int host_index = current_row - kFirstHostRow;
    const bool current_is_host = host_index >= 0 && host_index < static_cast<int>(rows.size());
    if (marked > 0) {
        states.connect = disconnected > 0;
        SetScreenAndPower(states, connected > 0);
        // Disconnect is on when some marked Host is connected or waiting: marked D and W gives
        // marked 2, disconnected 1, so it is enabled.
        states.disconnect = marked != disconnected;
    } else if (current_is_host) {
        switch (rows[static_cast<size_t>(host_index)].state) {
            case HostState::Disconnected:
                states.connect = true;
                break;
            case HostState::Connected:
                SetScreenAndPower(states, true);
                states.disconnect = true;
                break;
            case HostState::ConnectionWait:
                states.disconnect = true;
                break;
        }
    }
    // Delete takes the marked rows or the current row, so it is only off with nothing marked on
    // the add-new row; properties is off whenever anything is marked.
    states.delete_host = marked > 0 || current_row != kAddNewHostRow;
    states.properties_host = marked == 0 && current_row != kAddNewHostRow;
    return states;
}

}  // namespace qvn::admin

namespace qvn::admin {

// The add-new row wins over the state, and rows above the first Host do nothing. For a connected
// Host, a closing screen window blocks activation, an open view-only window gives ViewScreen, and
// otherwise FullControl runs.
RowActivation ActivateRow(int row, HostState state, ScreenWindowState window) {
    if (row == kAddNewHostRow) {
        return RowActivation::AddHost;
    }
    if (row < kFirstHostRow) {
        return RowActivation::None;
    }
    switch (state) {
        case HostState::Disconnected:
            return RowActivation::Connect;
        case HostState::ConnectionWait:
            return RowActivation::None;
        case HostState::Connected:
            if (window.exists && window.closing) {
                return RowActivation::None;
            }
            if (window.exists && !window.control_mode) {
                return RowActivation::ViewScreen;
            }
            return RowActivation::FullControl;
    }
    // Reached only when state holds a value outside the enumerators.
    return RowActivation::None;
}

}  // namespace qvn::admin
