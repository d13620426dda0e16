// The set-up wizard's two pages, TInstallService_Frm (how the Host is to
// run) and TMasterSecurityKey_frm (on to the Security Key), and the pages
// object the core's wizard sequence drives.
//
//   QtWizardPages pages([] { OpenSettingsDialog(true); });
//   RunSetupWizard(pages, HostProgramPath());
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "hostconfig/core/setup_wizard.h"

class QRadioButton;
class QVBoxLayout;

namespace qvn::hostconfig {

// What both pages share: Esc asks whether to leave, Enter goes on, F1 help;
// closing the window in any other way leaves without asking.
class WizardPage : public QDialog {
  public:
    explicit WizardPage(const char* class_name);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // "&Cancel": leaves (rejects) only when the user confirms.
    void AskToLeave();
    void AddButtons(QVBoxLayout& layout);

  private:
    QWidget* next_ = nullptr;  // "&Next >" has the focus when the page shows
};

class RunModePage : public WizardPage {
  public:
    explicit RunModePage(bool service_allowed);
    RunModeChoice Choice() const;
    const std::vector<QRadioButton*>& Buttons() const { return buttons_; }

  private:
    std::vector<QRadioButton*> buttons_;
};

class SecurityKeyPage : public WizardPage {
  public:
    SecurityKeyPage();
};

class QtWizardPages : public WizardPages {
  public:
    explicit QtWizardPages(std::function<void()> open_settings_dialog)
        : open_settings_dialog_(std::move(open_settings_dialog)) {}

    RunModeChoice ShowRunModePage(bool service_allowed) override;
    void ShowHostProgramMissing(const std::string& path) override;
    bool ShowSecurityKeyPage() override;
    void OpenSettingsDialog() override { open_settings_dialog_(); }

  private:
    std::function<void()> open_settings_dialog_;
};

}  // namespace qvn::hostconfig
