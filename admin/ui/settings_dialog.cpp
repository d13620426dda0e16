/*
 * Builds the Settings dialog from a SettingsState, lets the user set a new Master Key through a
 * nested key dialog, and on OK copies the check box and radio buttons into choice_, which the
 * caller reads after exec. A key entered here stays in choice_ until the dialog is destroyed, when
 * its bytes are wiped.
 */
#include "admin/ui/settings_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "admin/ui/form_texts.h"
#include "admin/ui/master_key_dialogs.h"
#include "admin/ui/ui_text.h"
#include "common/crypto_lib/octet_string.h"

namespace qvn::admin {

SettingsDialog::SettingsDialog(const SettingsState& state, QWidget* parent)
    : AdminDialog("TSettingsQVN_Frm", parent) {
    setWindowTitle(form_text::kSettingsCaption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeHeader(form_text::kSettingsNote));

    auto* security = new QGroupBox(form_text::kSecurityGroup);
    auto* security_layout = new QHBoxLayout(security);
    master_key_check_ = new QCheckBox(form_text::kRequestMasterKey);
    master_key_button_ = new QPushButton(form_text::kChangeMasterKey);
    master_key_button_->setAutoDefault(false);
    security_layout->addWidget(master_key_check_);
    security_layout->addWidget(master_key_button_);
    layout->addWidget(security);

    auto* closing = new QGroupBox(form_text::kCloseGroup);
    auto* closing_layout = new QVBoxLayout(closing);
    close_30_ = new QRadioButton(form_text::kClose30);
    close_90_ = new QRadioButton(form_text::kClose90);
    close_never_ = new QRadioButton(form_text::kCloseNever);
    closing_layout->addWidget(close_30_);
    closing_layout->addWidget(close_90_);
    closing_layout->addWidget(close_never_);
    layout->addWidget(closing);

    QPushButton* ok = AddConfirmButtons(layout, form_text::kOk, form_text::kCancel);

    connect(master_key_check_, &QCheckBox::toggled, this, &SettingsDialog::MasterKeyCheckChanged);
    connect(master_key_button_, &QPushButton::clicked, this, &SettingsDialog::AskForNewKey);
    connect(ok, &QPushButton::clicked, this, &SettingsDialog::Confirm);

    // loading_ stops the toggled signal from the initial setChecked from asking for a new key; the
    // direct call covers an unchecked box, which emits no signal, so the button's enabled state is
    // set in either case.
    loading_ = true;
    master_key_check_->setChecked(state.logged_in_with_master_key);
    MasterKeyCheckChanged(master_key_check_->isChecked());
    // Runs after the enable step above, so this case ends with both controls disabled.
    if (state.logged_in_with_master_key && !state.working_key_in_use) {
        master_key_check_->setEnabled(false);
        master_key_button_->setEnabled(false);
    }
    // 0 selects close_30_, 1 close_90_, and any other value close_never_.
    switch (state.close_connection_kind) {
        case 0:
            close_30_->setChecked(true);
            break;
        case 1:
            close_90_->setChecked(true);
            break;
        default:
            close_never_->setChecked(true);
            break;
    }
    loading_ = false;
}

SettingsDialog::~SettingsDialog() {
    WipeOctets(choice_.new_master_key);
}

void SettingsDialog::MasterKeyCheckChanged(bool checked) {
    master_key_button_->setEnabled(checked);
    if (!checked || loading_) {
        return;
    }
    AskForNewKey();
    // An empty result means no key was entered; unchecking fires toggled(false), which only
    // disables the button and returns.
    if (choice_.new_master_key.empty()) {
        master_key_check_->setChecked(false);
    }
}

void SettingsDialog::AskForNewKey() {
    PauseBringToFront();
    WipeOctets(choice_.new_master_key);
    choice_.new_master_key = RunMasterKeySetDialog(this, UiText(AdminText::EnterNewMasterKey));
    ResumeBringToFront();
}

void SettingsDialog::Confirm() {
    PauseBringToFront();
    choice_.request_master_key = master_key_check_->isChecked();
    // Never is stored as 3, which the constructor's default case maps back to close_never_.
    choice_.close_connection_kind = close_30_->isChecked() ? 0 : close_90_->isChecked() ? 1 : 3;
    accept();
}

}  // namespace qvn::admin
