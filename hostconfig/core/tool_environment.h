// What the tool asks of the system around it: administrator rights, its
// instance mutex and the files beside it.
//
//   if (!IsUserAdministrator() && root == RegistryHive::LocalMachine) { /* access denied */ }
#pragma once

#include <string>
#include <string_view>

namespace qvn::hostconfig {

inline constexpr std::string_view kInstanceMutexName = "QVNHostConfig_Instance_Mutex";

// The tool's first argument.
enum class ToolJob { About, Connections, Setup, Settings };
ToolJob ToolJobOf(int argc, const char* const argv[]);

// Administrator rights: the effective user is root.
bool IsUserAdministrator();

// <program folder>/Quorvane Control.html
std::string HelpFilePath();

// The connections snapshot the Host wrote before starting the tool; the text
// is read and the file deleted. Empty when there is none.
std::string TakeConnectionsSnapshot();

}  // namespace qvn::hostconfig
