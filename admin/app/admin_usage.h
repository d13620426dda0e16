// What `qvn_admin --help` prints: the switches, as the manual page
// qvn_admin(1) lists them.
#pragma once

#include <string_view>

namespace qvn::admin {

inline constexpr std::string_view kAdminUsage =
    "Usage: qvn_admin [/remove]\n"
    "The Quorvane Control Admin Module: watch and control many Hosts at once.\n"
    "\n"
    "Switches:\n"
    "  /remove     ask a running Admin Module to close, then end\n"
    "  --help      print this help and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "See qvn_admin(1); for scripts and cron jobs, qvnctl(1).\n";

}  // namespace qvn::admin
