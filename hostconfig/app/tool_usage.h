// What `QVN_HostConfig --help` prints: the switches, as the manual page
// QVN_HostConfig(8) lists them.
#pragma once

#include <string_view>

namespace qvn::hostconfig {

inline constexpr std::string_view kToolUsage =
    "Usage: QVN_HostConfig [/setup | /about | /connections]\n"
    "The configuration tool of the Quorvane Control Host. Without a switch it opens\n"
    "the settings dialog.\n"
    "\n"
    "Switches:\n"
    "  /setup         the set-up wizard: how the Host runs, then a Security Key\n"
    "  /about         the About dialog\n"
    "  /connections   the consoles connected to the running Host\n"
    "  --help         print this help and exit\n"
    "  --version      print the version and exit\n"
    "\n"
    "See QVN_HostConfig(8).\n";

}  // namespace qvn::hostconfig
