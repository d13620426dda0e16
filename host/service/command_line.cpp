/*
 * Maps the Host's command-line switches to actions. DecideSwitch classifies the first argument,
 * and HandleCommandLine runs the matching action; for anything else it runs the service when
 * ServiceModeRequested accepts the arguments. Install, uninstall and autorun registration work
 * through the service manager and the autostart entry, and report failures in pop-ups unless
 * /silent follows the switch. A reinstall runs this program again as separate processes, first
 * with /uninstall /silent and then with /install.
 */
#include "host/service/command_line.h"

#include <chrono>
#include <thread>

#include "common/platform/class_window.h"
#include "common/platform/ini_file.h"
#include "common/platform/program_folder.h"
#include "host/connection/host_window_messages.h"
#include "host/messages/error_texts.h"
#include "host/messages/fatal_error.h"
#include "host/messages/host_message.h"
#include "host/service/autostart_entry.h"
#include "host/service/child_process.h"
#include "host/service/run_mode.h"
#include "host/settings/registry_settings.h"
#include "host/tray/config_tool.h"

namespace qvn::host {
namespace {

// /remove, /autorun and /silent must match exactly, while install and uninstall are recognised by
// their first letter alone.
constexpr std::string_view kRemoveSwitch = "/remove";
constexpr std::string_view kAutorunSwitch = "/autorun";
constexpr std::string_view kInstallSwitch = "/install";
constexpr std::string_view kUninstallSwitch = "/uninstall";
constexpr std::string_view kSilentSwitch = "/silent";
// Every pop-up is followed by this 100 ms sleep before its result returns.
constexpr auto kPopUpPause = std::chrono::milliseconds(100);

constexpr CommandLineResult kEndQuietly{true, 0};

void WriteRunAsService(bool run_as_service) {
    // The mode is a hint for the configuration tool; a failure changes nothing here.
    platform::WriteIniBool(HostIniPath(), kHostIniSection, kRunAsServiceKey, run_as_service);
}

void ShowAndPause(HostText text) {
    ShowHostMessage(HostTextOf(text), MessageIcon::Information);
    std::this_thread::sleep_for(kPopUpPause);
}

// Error pop-ups always give exit code 1, whatever the error number.
CommandLineResult FailWithPopUp(HostText headline, uint32_t error) {
    ShowHostMessage(FatalErrorMessage(ServiceErrorText(error), headline), MessageIcon::Error);
    std::this_thread::sleep_for(kPopUpPause);
    return {true, 1};
}

// Posts quit and close messages to the Host's windows by class and returns without waiting for
// them to act.
CommandLineResult Remove() {
    CloseToolWindows();
    platform::PostMessageToClass(kHandlerWindowClass, WM_HOST_QUIT, 0, 0);
    platform::PostMessageToClass(kAdminHiddenFormClass, kWindowMessageClose, 0, 0);
    return kEndQuietly;
}

// The errno appears in the CantWriteRegistry text; this failure returns {false, 0}, unlike the
// failures of the other actions.
CommandLineResult RegisterAutorun(const SwitchContext& context) {
    if (const int error = WriteAutostartEntry(context.program_path); error != 0) {
        ShowHostMessage(FormatHostText(HostText::CantWriteRegistry, {std::to_string(error)}),
                        MessageIcon::Error);
        return {false, 0};
    }
    WriteRunAsService(false);
    return kEndQuietly;
}

// The unit is present: the program removes it in a process of its own, then
// installs afresh in another. The removal is awaited, so the new install
// never meets the old unit; a unit that could not be removed ends here
// instead of starting the same round again.
CommandLineResult Reinstall(const SwitchContext& context, bool silent) {
    // No time limit is set, so this waits until the uninstall process ends. Its result is not
    // read; whether the unit still exists afterwards decides.
    RunProgram({context.program_path, std::string(kUninstallSwitch), std::string(kSilentSwitch)});
    if (ServiceUnitExists(context.manager)) {
        return silent ? kEndQuietly
                      : FailWithPopUp(HostText::UnableToInstallService, kErrorServiceExists);
    }
    std::vector<std::string> install = {context.program_path, std::string(kInstallSwitch)};
    if (silent) {
        install.emplace_back(kSilentSwitch);
    }
    const ProgramRun run = RunProgram(install);
    // Exit code: 0 on success, 1 when the install process could not start, else its own exit
    // status.
    return {true, run.Succeeded() ? 0 : (run.start_error != 0 ? 1 : run.exit_status)};
}

CommandLineResult Install(const SwitchContext& context, bool silent) {
    // Without the right to manage services even a silent install reports.
    if (const uint32_t error = OpenServiceManager(context.manager); error != 0) {
        return FailWithPopUp(HostText::UnableToInstallService, error);
    }
    const uint32_t error =
        CreateServiceUnit(context.manager, context.program_path, context.display);
    // An existing unit leads to the reinstall round, which runs this program twice more.
    if (error == kErrorServiceExists) {
        return Reinstall(context, silent);
    }
    if (error != 0) {
        return silent ? kEndQuietly : FailWithPopUp(HostText::UnableToInstallService, error);
    }
    // Recorded only once the unit has been created.
    WriteRunAsService(true);
    if (!silent) {
        ShowAndPause(HostText::ServiceInstalled);
    }
    return kEndQuietly;
}

CommandLineResult Uninstall(const SwitchContext& context, bool silent) {
    uint32_t error = OpenServiceManager(context.manager);
    // A missing unit counts as kErrorServiceDoesNotExist, so no delete is tried.
    if (error == 0 && !ServiceUnitExists(context.manager)) {
        error = kErrorServiceDoesNotExist;
    }
    if (error == 0) {
        error = DeleteServiceUnit(context.manager);
    }
    if (error != 0) {
        return silent ? kEndQuietly : FailWithPopUp(HostText::UnableToUninstallService, error);
    }
    if (!silent) {
        ShowAndPause(HostText::ServiceUninstalled);
    }
    return kEndQuietly;
}

// Example: "/Install" and "/i" both match 'i', but "i" and "/x" do not; the upper-case letter is
// derived from the lower-case one by its ASCII offset.
bool BeginsWithSwitchLetter(const std::string& argument, char lower_case) {
    return argument.size() >= 2 && argument[0] == '/' &&
           (argument[1] == lower_case || argument[1] == lower_case - 'a' + 'A');
}

}  // namespace

SwitchDecision DecideSwitch(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return {};
    }
    const std::string& first = arguments.front();
    // /silent counts only as the second argument and only with this exact spelling.
    const bool silent = arguments.size() > 1 && arguments[1] == kSilentSwitch;
    if (first == kRemoveSwitch) {
        return {SwitchAction::Remove, silent};
    }
    if (first == kAutorunSwitch) {
        return {SwitchAction::RegisterAutorun, silent};
    }
    if (BeginsWithSwitchLetter(first, 'i')) {
        return {SwitchAction::Install, silent};
    }
    if (BeginsWithSwitchLetter(first, 'u')) {
        return {SwitchAction::Uninstall, silent};
    }
    // Any other first argument, switch or not, leads to Dispatch.
    return {SwitchAction::Dispatch, silent};
}

SwitchContext SwitchContext::ForThisProcess() {
    return {platform::ProgramPath(), ServiceManager::FromEnvironment(),
            ServiceDisplay::FromEnvironment()};
}

CommandLineResult HandleCommandLine(const std::vector<std::string>& arguments,
                                    const SwitchContext& context,
                                    const ServiceRunner& run_service) {
    const SwitchDecision decision = DecideSwitch(arguments);
    switch (decision.action) {
        case SwitchAction::None:
            return {};
        case SwitchAction::Remove:
            return Remove();
        case SwitchAction::RegisterAutorun:
            return RegisterAutorun(context);
        case SwitchAction::Install:
            return Install(context, decision.silent);
        case SwitchAction::Uninstall:
            return Uninstall(context, decision.silent);
        case SwitchAction::Dispatch:
            break;
    }
    // The service's return value becomes the exit code.
    if (ServiceModeRequested(arguments)) {
        return {true, run_service()};
    }
    return {};
}

}  // namespace qvn::host
