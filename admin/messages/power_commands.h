// The four power commands once, for every place that offers them (the main
// window's menu and tool buttons, the screen window's menu, qvnctl): the
// message type sent to the Host, the word of the confirmation question, the
// screen window's menu text, and qvnctl's word.
//
//   const PowerCommand* restart = FindPowerCommand("restart");
//   connection.SendCommand(restart->message_type);
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "admin/messages/lingvo_lib.h"

namespace qvn::admin {

struct PowerCommand {
    std::string_view ctl_word;    // qvnctl power <word>
    uint16_t message_type;        // SwitchOff, ShutDown, Restart, LogOff
    AdminText confirmation_word;  // fills "Are you sure that you want to %s ..."
    AdminText menu_text;          // the screen window's menu
};

std::span<const PowerCommand> PowerCommands();

// The command of a qvnctl word; nullptr for any other word.
const PowerCommand* FindPowerCommand(std::string_view ctl_word);

}  // namespace qvn::admin
