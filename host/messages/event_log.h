// The Host's event log "qvn-host.log": one time-stamped line per event,
// appended by any thread. What is logged and where follows HostSettings().
//
//   qvn::host::WriteLogLine(qvn::host::HostTextOf(qvn::host::HostText::StartedAsApplication));
//   qvn::host::WriteLogLine("");  // an empty line separates runs
#pragma once

#include <string>
#include <string_view>

namespace qvn::host {

inline constexpr std::string_view kLogFileName = "qvn-host.log";

// The local date ("YYYY-MM-DD") and time ("HH:MM:SS") of now.
struct LocalTimeStamp {
    std::string Date;
    std::string Time;
};
LocalTimeStamp CurrentLocalTimeStamp();

// Appends "<date>|<time>> <text>" and CR LF to LogFile_path + "/qvn-host.log",
// or CR LF alone for an empty text. Does nothing when LogFile_Use is off or
// LogFile_path is not an existing folder; with LogFile_UseKind 0 a file longer
// than RegName_LogFile_MaxSize megabytes is emptied first. Calls from several
// threads are serialised, so each line lands whole. Errors are absorbed; a
// log path that is no regular file (a pipe, a device) is never written.
void WriteLogLine(std::string_view text);

}  // namespace qvn::host
