// The set-up wizard's sequence: how the Host is to run, stopping a running
// Host, letting the Host program register itself through its own switches,
// then the settings dialog that asks for a Security Key at once.
//
//   RunSetupWizard(pages, HostProgramPath());  // pages: the Qt wizard pages
#pragma once

#include <string>

namespace qvn::hostconfig {

enum class RunModeChoice {
    Abandoned = 0,
    Service = 1,  // the systemd service
    AtLogon = 2,  // an application started at the user's logon
    ByHand = 3,   // an application started by hand
};

// What the sequence shows; the Qt shell and the tests implement it.
class WizardPages {
  public:
    virtual ~WizardPages() = default;
    // The first page; the service choice is offered only to an administrator.
    virtual RunModeChoice ShowRunModePage(bool service_allowed) = 0;
    // "File is not found:" with the Host program's path.
    virtual void ShowHostProgramMissing(const std::string& path) = 0;
    // The second page; true for "go on".
    virtual bool ShowSecurityKeyPage() = 0;
    // The settings dialog in wizard mode.
    virtual void OpenSettingsDialog() = 0;
};

// <program folder>/qvn_host
std::string HostProgramPath();

void RunSetupWizard(WizardPages& pages, const std::string& host_program);

}  // namespace qvn::hostconfig
