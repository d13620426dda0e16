// QVN_HostConfig: the Host's configuration tool. Its first argument picks the
// job: "/about", "/connections", "/setup" (the set-up wizard) or, by default,
// the settings dialog; the process ends when that job ends.
#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/named_mutex.h"
#include "common/platform/program_information.h"
#include "hostconfig/app/tool_usage.h"
#include "hostconfig/core/setup_wizard.h"
#include "hostconfig/core/tool_environment.h"
#include "hostconfig/ui/settings_dialog.h"
#include "hostconfig/ui/tray_dialogs.h"
#include "hostconfig/ui/wizard_pages.h"

namespace {

using namespace qvn::hostconfig;

// A process exit status holds 8 bits: "already running" (1056) would arrive
// cut to 32, so the process ends with 1, as the Host does for such codes.
constexpr int kAlreadyRunningExitStatus = 1;

// Runs the settings dialog unless one is open already; then the process ends
// at once with the "already running" status.
void OpenSettingsDialog(bool wizard_mode) {
    const qvn::platform::NamedMutexResult instance =
        qvn::platform::NamedMutex::Create(kInstanceMutexName);
    if (!instance.mutex) {
        std::exit(kAlreadyRunningExitStatus);
    }
    SettingsDialog dialog(wizard_mode);
    dialog.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (const std::optional<int> exit_code = qvn::platform::AnswerInformationRequest(
            arguments, {"QVN_HostConfig", kToolUsage}, std::cout)) {
        return *exit_code;
    }
    QApplication application(argc, argv);
    switch (ToolJobOf(argc, argv)) {
        case ToolJob::About: {
            AboutDialog about;
            about.exec();
            break;
        }
        case ToolJob::Connections: {
            ConnectionsDialog connections(TakeConnectionsSnapshot());
            connections.exec();
            break;
        }
        case ToolJob::Setup: {
            QtWizardPages pages([] { OpenSettingsDialog(true); });
            RunSetupWizard(pages, HostProgramPath());
            break;
        }
        case ToolJob::Settings:
            OpenSettingsDialog(false);
            break;
    }
    return 0;
}
