// Which Host actions of the main window are enabled, from the marked rows'
// states and the current row: the window's UpdateActionStates rule, kept
// apart from the widgets so that every mix of states can be checked.
//
//   HostRowStates rows{{HostState::Connected, true}, {HostState::Disconnected, true}};
//   ActionStates states = ComputeActionStates(rows, kFirstHostRow);
//   states.connect;  // true: one marked Host is disconnected
#pragma once

#include <vector>

#include "admin/addressbook/work_station_info.h"

namespace qvn::admin {

struct ActionStates {
    bool connect = false;
    bool disconnect = false;
    bool full_control = false;
    bool view_screen = false;
    bool power_down = false;
    bool shut_down = false;
    bool reboot = false;
    bool log_off = false;
    bool delete_host = false;
    bool properties_host = false;

    bool operator==(const ActionStates&) const = default;
};

// One entry per Host row, in row order (entry i is grid row i + 2).
struct HostRowMark {
    HostState state = HostState::Disconnected;
    bool marked = false;
};
using HostRowStates = std::vector<HostRowMark>;

ActionStates ComputeActionStates(const HostRowStates& rows, int current_row);

}  // namespace qvn::admin

namespace qvn::admin {

// What a double-click or Enter on a row runs.
enum class RowActivation { None, AddHost, Connect, ViewScreen, FullControl };

struct ScreenWindowState {
    bool exists = false;
    bool closing = false;
    bool control_mode = false;
};

RowActivation ActivateRow(int row, HostState state, ScreenWindowState window);

}  // namespace qvn::admin
