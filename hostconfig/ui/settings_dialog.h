// The settings dialog TPropertiesQVN_Host_Frm: three pages showing every
// Host setting, the access check and password login after it is shown, the
// Security Key and password entry, the IP filter editor, the log file
// buttons, and OK, which writes the settings and tells a running Host to
// reload. Its widgets are bound to the core's SettingsForm by tables.
//
//   SettingsDialog dialog(false);  // true when opened from the set-up wizard
//   dialog.exec();
#pragma once

#include <QTimer>
#include <string>
#include <vector>

#include "hostconfig/core/settings_apply.h"
#include "hostconfig/core/settings_form.h"
#include "hostconfig/ui/dir_select_dialog.h"
#include "hostconfig/ui/ip_filter_dialog.h"
#include "hostconfig/ui/secret_dialogs.h"
#include "hostconfig/ui/tool_dialog.h"

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace qvn::hostconfig {

class SettingsDialog : public ToolDialog {
  public:
    explicit SettingsDialog(bool wizard_mode, QWidget* parent = nullptr);

    // The IP filter editor, kept for the life of the settings dialog.
    IPFilterDialog& Filters() { return filters_; }

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct CheckBinding {
        QCheckBox* box;
        bool SettingsForm::*value;
    };
    struct RadioBinding {
        std::vector<QRadioButton*> buttons;
        uint32_t SettingsForm::*value;
    };
    struct SpinBinding {
        QSpinBox* spin;
        int SettingsForm::*value;
    };
    struct TextBinding {
        QLineEdit* edit;
        std::string SettingsForm::*value;
    };
    struct EnablingBinding {
        std::vector<QWidget*> widgets;
        bool ControlEnabling::*enabled;
    };

    QWidget* BuildSecurityPage();
    QWidget* BuildConnectionPage();
    QWidget* BuildMiscellaneousPage();
    void BindControls();

    void LoadControls();
    SettingsForm ReadControls() const;
    void UpdateEnabling();

    void SecurityKeyBoxChanged(bool checked);
    void PasswordBoxChanged(bool checked);
    void FirstTick();
    void EditFilters();
    void ChooseLogFolder();
    void ShowLogfile();
    void ClearLogfile();
    void ResetSettings();
    void Apply();

    SettingsSession session_;
    bool wizard_mode_;
    bool handlers_armed_ = false;
    IPFilterDialog filters_;
    EnterPasswordDialog entry_;
    DirSelectDialog folders_;
    QTimer first_tick_;

    QCheckBox* security_key_use_ = nullptr;
    QRadioButton* level1_ = nullptr;
    QRadioButton* level2_ = nullptr;
    QPushButton* change_key_ = nullptr;
    QCheckBox* properties_protect_ = nullptr;
    QPushButton* change_password_ = nullptr;
    QCheckBox* use_limit_ = nullptr;
    QSpinBox* max_count_ = nullptr;
    QLineEdit* port_ = nullptr;
    std::vector<QRadioButton*> timeouts_;
    QCheckBox* use_filtering_ = nullptr;
    QPushButton* edit_filters_ = nullptr;
    QCheckBox* log_use_ = nullptr;
    QRadioButton* logging_clear_ = nullptr;
    QRadioButton* logging_never_ = nullptr;
    QSpinBox* log_size_ = nullptr;
    QLineEdit* log_folder_ = nullptr;
    QPushButton* select_folder_ = nullptr;
    QPushButton* show_log_ = nullptr;
    QPushButton* clear_log_ = nullptr;
    QCheckBox* hide_tray_ = nullptr;

    std::vector<CheckBinding> checks_;
    std::vector<RadioBinding> radios_;
    std::vector<SpinBinding> spins_;
    std::vector<TextBinding> texts_;
    std::vector<EnablingBinding> enabling_;
};

}  // namespace qvn::hostconfig
