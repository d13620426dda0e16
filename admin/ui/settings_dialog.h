// The Settings dialog (TSettingsQVN_Frm): whether the Master Key is asked
// for at start-up (and a new one), and after how long a silent Host is
// dropped. It hands back the choices; the main window stores them.
//
//   SettingsDialog dialog({.logged_in_with_master_key = true, .working_key_in_use = true}, this);
//   if (dialog.exec() == QDialog::Accepted) { SettingsChoice choice = dialog.Choice(); }
#pragma once

#include <string>

#include "admin/ui/admin_dialog.h"

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace qvn::admin {

struct SettingsState {
    bool logged_in_with_master_key = false;
    bool working_key_in_use = false;
    int close_connection_kind = 0;
};

struct SettingsChoice {
    bool request_master_key = false;
    std::string new_master_key;     // empty: the key was not changed
    int close_connection_kind = 0;  // 0, 1 or 3
};

class SettingsDialog : public AdminDialog {
    Q_OBJECT

  public:
    SettingsDialog(const SettingsState& state, QWidget* parent);
    ~SettingsDialog() override;

    const SettingsChoice& Choice() const { return choice_; }

  private:
    void MasterKeyCheckChanged(bool checked);
    void AskForNewKey();
    void Confirm();

    bool loading_ = false;
    QCheckBox* master_key_check_ = nullptr;
    QPushButton* master_key_button_ = nullptr;
    QRadioButton* close_30_ = nullptr;
    QRadioButton* close_90_ = nullptr;
    QRadioButton* close_never_ = nullptr;
    SettingsChoice choice_;
};

}  // namespace qvn::admin
