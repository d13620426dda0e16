/*
 * The tray logic without any toolkit: the icon chosen by connection count, the tip cut to fit its
 * field, and the two menu commands, which write the snapshot and start the configuration tool.
 */
#include "host/tray/tray_logic.h"

#include "host/messages/local_addresses.h"
#include "host/tray/config_tool.h"

namespace qvn::host {
namespace {

constexpr std::string_view kTipCutMark = "..";
// 64 - 1 - 2 = 61 characters are kept before the cut mark.
constexpr size_t kTipKeptCharacters = kTrayTipBytes - 1 - kTipCutMark.size();

}  // namespace

int TrayIconResource(size_t connection_count) {
    return connection_count > 0 ? kIconWithConnections : kIconWithoutConnections;
}

std::string TrayTip(std::string_view local_addresses) {
    std::string tip =
        std::string(HostTextOf(HostText::TrayTipPrefix)) + std::string(local_addresses);
    // The tip is cut when it is longer than 63 characters. With the 11-character prefix, 53
    // address characters make 64, which becomes 61 characters plus "..".
    if (tip.size() + 1 > kTrayTipBytes) {
        tip.resize(kTipKeptCharacters);
        tip += kTipCutMark;
    }
    return tip;
}

std::string CurrentTrayTip() {
    return TrayTip(GetLocalIPAddresses());
}

bool HandleTrayCommand(uint32_t command, const TrayCommandContext& context) {
    if (command == kMenuCurrentConnections) {
        // Only a written snapshot leads to closing the dialogs and starting the tool. True is
        // returned either way, and StartConfigTool's result is not used.
        if (WriteConnectionsLog(context.connections())) {
            CloseToolWindows();
            StartConfigTool(kConnectionsSwitch, context.program_folder);
        }
        return true;
    }
    if (command == kMenuAbout) {
        CloseToolWindows();
        StartConfigTool(kAboutSwitch, context.program_folder);
        return true;
    }
    return false;
}

}  // namespace qvn::host
