// What the Host's tray icon shows and does, without any toolkit: the icon by
// connection count, the tip with the local addresses, the two menu commands
// and the refresh period. The Qt tray class draws from these.
//
//   int icon = TrayIconResource(connection_count);  // 101 or 102
//   HandleTrayCommand(kMenuCurrentConnections, {snapshot_of_connections, ProgramFolder()});
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/messages/connections_log.h"
#include "host/messages/lingvo_lib.h"

namespace qvn::host {

inline constexpr int kIconWithConnections = 101;
inline constexpr int kIconWithoutConnections = 102;
inline constexpr std::chrono::milliseconds kTrayRefreshPeriod{15000};
// The tip field's size with its terminating zero.
inline constexpr size_t kTrayTipBytes = 64;

inline constexpr uint32_t kMenuCurrentConnections = 40001;
inline constexpr uint32_t kMenuAbout = 40003;

inline constexpr std::string_view kConnectionsSwitch = "/connections";
inline constexpr std::string_view kAboutSwitch = "/about";

struct TrayMenuItem {
    uint32_t command;
    HostText text;
};

// The menu, top to bottom, with a separator between the two items.
inline constexpr TrayMenuItem kTrayMenu[] = {
    {kMenuCurrentConnections, HostText::TrayCurrentConnections},
    {kMenuAbout, HostText::TrayAbout},
};

// 101 while at least one connection lives, 102 while none does.
int TrayIconResource(size_t connection_count);

// "QVN-Host - " and the addresses; a text that would not fit the tip field
// with its terminating zero keeps its first 61 characters and gets "..".
std::string TrayTip(std::string_view local_addresses);

// TrayTip of this computer's addresses now.
std::string CurrentTrayTip();

struct TrayCommandContext {
    // The connections for the snapshot, copied under ConnectionListLock.
    std::function<std::vector<ConnectionSnapshotEntry>()> connections;
    std::string program_folder;  // where the configuration tool lives
};

// "Current Connections": writes the snapshot and, once it is written, closes
// the tool's dialogs and starts the tool with "/connections". "About
// QVN-Host": closes the dialogs and starts the tool with "/about". False for
// any other command.
bool HandleTrayCommand(uint32_t command, const TrayCommandContext& context);

}  // namespace qvn::host
