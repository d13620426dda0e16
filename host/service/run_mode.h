// How this Host process runs: as the systemd service, or as an application
// (started at logon or by hand), and the first log line each mode writes.
//
//   SetRunningAsService(true);
//   WriteLogLine(HostTextOf(FirstLogLine(RunningAsService())));
#pragma once

#include <string>
#include <vector>

#include "host/messages/lingvo_lib.h"

namespace qvn::host {

inline constexpr std::string_view kServiceSwitch = "/service";

// True while the Host runs as the systemd service; false otherwise.
bool RunningAsService();
void SetRunningAsService(bool running_as_service);

// systemd started this process as the service: the first argument is exactly
// "/service" and systemd's NOTIFY_SOCKET is set. `arguments` excludes the
// program name.
bool ServiceModeRequested(const std::vector<std::string>& arguments);

// "QVN-Host was started as service WinNT" for the service, otherwise "QVN-Host
// was started as simple application" (also for "/service" given by hand).
HostText FirstLogLine(bool running_as_service);

}  // namespace qvn::host
