// What `qvn_host --help` prints: the switches, as the manual page qvn_host(8)
// lists them.
#pragma once

#include <string_view>

namespace qvn::host {

inline constexpr std::string_view kHostUsage =
    "Usage: qvn_host [/install | /uninstall] [/silent]\n"
    "       qvn_host /autorun | /remove | /service\n"
    "The Quorvane Control Host: lets administrators watch and control this computer.\n"
    "Without a switch the Host runs as an application.\n"
    "\n"
    "Switches:\n"
    "  /install     as root: install and start the systemd service QVN-Host.service\n"
    "  /uninstall   stop and remove the service\n"
    "  /silent      after /install or /uninstall: no pop-ups\n"
    "  /autorun     start the Host at the user's logon (XDG autostart entry)\n"
    "  /remove      ask the running Host, Admin Module and configuration tool to close\n"
    "  /service     what systemd runs; by hand, the Host with the machine-wide settings\n"
    "  --help       print this help and exit\n"
    "  --version    print the version and exit\n"
    "\n"
    "See qvn_host(8).\n";

}  // namespace qvn::host
