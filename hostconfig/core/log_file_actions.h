// "Show logfile " and "Clear logfile now": the Host's log file
// "qvn-host.log" in the folder the dialog names.
//
//   LogFileLookup found = FindLogFile(folder);
//   if (found.message.empty()) { open(found.path); } else { show(found.message); }
#pragma once

#include <string>

namespace qvn::hostconfig {

struct LogFileLookup {
    std::string path;     // the log file when it exists
    std::string message;  // otherwise why not
};

LogFileLookup FindLogFile(const std::string& folder);

// Creates or empties the log file; the message to show ("Logfile was
// successfully cleared" or why it failed).
std::string ClearLogFile(const std::string& folder);

}  // namespace qvn::hostconfig
