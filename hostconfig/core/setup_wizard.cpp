#include "hostconfig/core/setup_wizard.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "common/platform/class_window.h"
#include "common/platform/ini_file.h"
#include "common/platform/program_folder.h"
#include "host/connection/host_window_messages.h"
#include "host/service/child_process.h"
#include "host/settings/registry_settings.h"
#include "hostconfig/core/tool_environment.h"

namespace qvn::hostconfig {
namespace {

// Registration runs systemctl; it gets time, but the wizard never hangs on it.
constexpr std::chrono::seconds kRegistrationTimeLimit{60};
constexpr std::chrono::seconds kHostQuitTimeLimit{5};

// Asks a running Host to quit and waits a little for its window to go, so
// that the Host started next does not find the old one's port and mutex.
void StopRunningHost() {
    if (platform::PostMessageToClass(host::kHandlerWindowClass, host::WM_HOST_QUIT, 0, 0) != 0) {
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + kHostQuitTimeLimit;
    while (platform::FindWindowByClass(host::kHandlerWindowClass) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool ProgramFileExists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The Host program registers itself; its own pop-ups report a failure.
void RegisterHost(RunModeChoice choice, const std::string& host_program) {
    host::RunOptions bounded;
    bounded.time_limit = kRegistrationTimeLimit;
    switch (choice) {
        case RunModeChoice::Service:
            host::RunProgram({host_program, "/install"}, bounded);
            break;
        case RunModeChoice::AtLogon:
            // Started without a switch, the Host reads the settings of the
            // hive its registration chose, the one this tool writes.
            host::RunProgram({host_program, "/autorun"}, bounded);
            host::StartDetached({host_program});
            break;
        case RunModeChoice::ByHand:
            platform::WriteIniBool(host::HostIniPath(), host::kHostIniSection,
                                   host::kRunAsServiceKey, false);
            break;
        case RunModeChoice::Abandoned:
            break;
    }
}

}  // namespace

std::string HostProgramPath() {
    return platform::ProgramFolder() + "/qvn_host";
}

void RunSetupWizard(WizardPages& pages, const std::string& host_program) {
    const RunModeChoice choice = pages.ShowRunModePage(IsUserAdministrator());
    if (choice == RunModeChoice::Abandoned) {
        return;
    }
    StopRunningHost();
    if (ProgramFileExists(host_program)) {
        RegisterHost(choice, host_program);
    } else {
        pages.ShowHostProgramMissing(host_program);
    }
    if (pages.ShowSecurityKeyPage()) {
        pages.OpenSettingsDialog();
    }
}

}  // namespace qvn::hostconfig
