// The Host's start at the user's logon: an XDG autostart entry
// "quorvane-control-host.desktop" in the user's configuration folder.
//
//   int error = WriteAutostartEntry("/opt/qvn/qvn_host");
//   // $XDG_CONFIG_HOME/autostart/quorvane-control-host.desktop now starts it
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qvn::host {

inline constexpr std::string_view kAutostartFileName = "quorvane-control-host.desktop";

// <user configuration folder>/autostart/quorvane-control-host.desktop
std::string AutostartEntryPath();

// The entry's text (Type=Application, Name=Quorvane Control-Host,
// Exec=<program path>, the path quoted as desktop entries need). Nothing
// when the path holds control characters.
std::optional<std::string> AutostartEntryText(std::string_view program_path);

// Creates the autostart folder when needed and replaces the entry; 0 or an
// errno (EINVAL for a path no entry can hold).
int WriteAutostartEntry(std::string_view program_path);

}  // namespace qvn::host
