// The Host's command-line switches: "/remove" asks running programs of the
// suite to close; "/install" and "/uninstall" (optionally "/silent") add and
// remove the systemd service; "/autorun" registers the start at logon; any
// other argument hands the process to the service path, which runs the
// service only when systemd started it.
//
//   CommandLineResult result = HandleCommandLine(arguments, SwitchContext::ForThisProcess(),
//   run_service); if (result.end_process) { return result.exit_code; }
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/service/service_unit.h"

namespace qvn::host {

// The Admin Module's hidden main form, which "/remove" closes too.
inline constexpr std::string_view kAdminHiddenFormClass = "TQVN_ADMIN_temp_form";

enum class SwitchAction { None, Remove, RegisterAutorun, Install, Uninstall, Dispatch };

struct SwitchDecision {
    SwitchAction action = SwitchAction::None;
    bool silent = false;  // second argument "/silent"
};

// What the first two arguments (program name excluded) ask for: "/remove" and
// "/autorun" exactly; "/i..." or "/I..." install, "/u..." or "/U..."
// uninstall; anything else the service path; no argument nothing.
SwitchDecision DecideSwitch(const std::vector<std::string>& arguments);

// What the switches act on; tests replace each part.
struct SwitchContext {
    std::string program_path;  // the Host program: the unit's and autostart entry's command,
                               // and the program the re-install runs
    ServiceManager manager;
    ServiceDisplay display;

    static SwitchContext ForThisProcess();
};

struct CommandLineResult {
    bool end_process = false;  // true: end with exit_code without running the Host
    int exit_code = 0;
};

// Runs the service main routine and returns the process's exit code.
using ServiceRunner = std::function<int()>;

// Carries out the switches; pop-ups go through ShowHostMessage. When systemd
// started the process as the service, `run_service` runs it and the process
// then ends with its code; otherwise the Host starts as an application.
CommandLineResult HandleCommandLine(const std::vector<std::string>& arguments,
                                    const SwitchContext& context, const ServiceRunner& run_service);

}  // namespace qvn::host
