/*
 * Keeps the process-wide run mode in one atomic flag that any thread can read. It decides from the
 * arguments and NOTIFY_SOCKET whether systemd started the service, and picks the first log line
 * for each mode.
 */
#include "host/service/run_mode.h"

#include <stdlib.h>

#include <atomic>

namespace qvn::host {
namespace {

std::atomic<bool>& RunningAsServiceFlag() {
    static std::atomic<bool> flag{false};
    return flag;
}

}  // namespace

bool RunningAsService() {
    return RunningAsServiceFlag().load();
}

void SetRunningAsService(bool running_as_service) {
    RunningAsServiceFlag().store(running_as_service);
}

bool ServiceModeRequested(const std::vector<std::string>& arguments) {
    const char* notify_socket = getenv("NOTIFY_SOCKET");
    // Needs both an exact first argument and a non-empty socket path; "/service" without
    // NOTIFY_SOCKET runs the Host as an application.
    return !arguments.empty() && arguments.front() == kServiceSwitch && notify_socket != nullptr &&
           notify_socket[0] != '\0';
}

HostText FirstLogLine(bool running_as_service) {
    return running_as_service ? HostText::StartedAsServiceWinNT : HostText::StartedAsApplication;
}

}  // namespace qvn::host
