// The Host's link to the configuration tool: closing the tool's dialogs and
// starting the tool with a switch ("/connections", "/about").
//
//   CloseToolWindows();
//   StartConfigTool("/about", platform::ProgramFolder());
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qvn::host {

inline constexpr std::string_view kConfigToolFileName = "QVN_HostConfig";
inline constexpr uint32_t kWindowMessageClose = 16;  // WM_CLOSE

// The tool's dialog classes, in the order CloseToolWindows closes them.
inline constexpr std::string_view kToolDialogClasses[] = {
    "TMessageQVN_Host_Frm",       "TAboutQVN_Host_Frm",         "TCurrentConnectionsQVN_Host_Frm",
    "TLoginQVN_Host_frm",         "TEnterPasswordQVN_Host_frm", "TIPFilterQVN_Host_Frm",
    "TApplySettingsQVN_Host_Frm", "TDirSelectQVN_Host_Frm",     "TPropertiesQVN_Host_Frm",
};

// Posts WM_CLOSE to every open dialog of the tool; a dialog that is not open
// is skipped.
void CloseToolWindows();

// <program folder>/QVN_HostConfig
std::string ConfigToolPath(const std::string& program_folder);

// Starts the tool with `tool_switch`, detached from the Host. A missing tool
// gives the error pop-up "File not found: <path>" and a pause of 100 ms so it
// can appear. 0 when the tool started, else the errno (ENOENT when missing).
int StartConfigTool(std::string_view tool_switch, const std::string& program_folder);

}  // namespace qvn::host
