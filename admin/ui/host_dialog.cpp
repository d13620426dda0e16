/*
 * Builds the Host Add/Properties form in code, fills it from `current` in Properties mode, and
 * wires the checkboxes and buttons to slots that keep the port field and the Security Key in step.
 * The sealed key lives in values_ from load or from the login prompt until it is replaced,
 * unchecked away or wiped by the destructor. Confirm checks the typed fields with CheckHostEntry
 * and, only if there is no error, copies them into values_ and accepts, so Values() holds
 * confirmed data only after an accepted exec().
 */
#include "admin/ui/host_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "admin/ui/dialog_rules.h"
#include "admin/ui/form_texts.h"
#include "admin/ui/ui_text.h"

namespace qvn::admin {

HostDialog::HostDialog(Mode mode, const HostDialogValues& current, bool working_key_in_use,
                       SealFunction seal, QWidget* parent)
    : AdminDialog("TAddNewHostQVN_frm", parent),
      working_key_in_use_(working_key_in_use),
      seal_(std::move(seal)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeHeader(form_text::kHostLocation));
    layout->addWidget(new QLabel(form_text::kDisplayNameLabel));
    name_edit_ = new QLineEdit;
    layout->addWidget(name_edit_);
    layout->addWidget(new QLabel(form_text::kAddressLabel));
    address_edit_ = new QLineEdit;
    layout->addWidget(address_edit_);
    auto* options = new QGridLayout;
    security_check_ = new QCheckBox(form_text::kUseSecurityKey);
    key_button_ = new QPushButton(form_text::kChangeKey);
    key_button_->setEnabled(false);
    key_button_->setAutoDefault(false);
    port_check_ = new QCheckBox(form_text::kUseDefaultPort);
    // The validator takes digits only, including none; any further check of the port text is left
    // to CheckHostEntry at Confirm.
    port_edit_ = new QLineEdit(QString::number(kDefaultPort));
    port_edit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), port_edit_));
    port_edit_->setEnabled(false);
    options->addWidget(security_check_, 0, 0);
    options->addWidget(key_button_, 0, 1);
    options->addWidget(port_check_, 1, 0);
    options->addWidget(port_edit_, 1, 1);
    layout->addLayout(options);
    ok_button_ = AddConfirmButtons(layout, form_text::kOk, form_text::kCancel);

    // The connections exist before the checkboxes are set below, so those setChecked calls run the
    // slots whenever they change the state.
    connect(port_check_, &QCheckBox::toggled, this, &HostDialog::PortCheckChanged);
    connect(security_check_, &QCheckBox::toggled, this, &HostDialog::SecurityCheckChanged);
    connect(key_button_, &QPushButton::clicked, this, &HostDialog::AskForKey);
    connect(ok_button_, &QPushButton::clicked, this, &HostDialog::Confirm);

    // The Security Key check is off by default and is enabled further down only while a working
    // key is in use.
    security_check_->setEnabled(false);
    if (mode == Mode::Add) {
        setWindowTitle(UiText(AdminText::AddNewHostCaption));
        port_check_->setChecked(true);
    } else {
        setWindowTitle(UiText(AdminText::PropertiesCaption));
        name_edit_->setText(QString::fromStdString(current.display_name));
        address_edit_->setText(QString::fromStdString(current.address));
        port_edit_->setText(QString::fromStdString(current.port_text));
        port_check_->setChecked(current.port_text == std::to_string(kDefaultPort));
        values_.key_material = current.key_material;
        if (working_key_in_use_) {
            security_check_->setEnabled(true);
            key_button_->setEnabled(true);
            // With loading_key_ set, SecurityCheckChanged only enables the key button and skips
            // AskForKey, so opening Properties for a Host with a saved key does not prompt for it
            // again.
            loading_key_ = true;
            security_check_->setChecked(!values_.key_material.empty());
            loading_key_ = false;
        }
    }
    if (working_key_in_use_ && mode == Mode::Add) {
        security_check_->setEnabled(true);
    }
    // This call is needed because setChecked emits nothing when the state does not change. For
    // example, a Properties port of 5000 leaves the box unchecked and the edit's enabled state
    // would otherwise not be updated.
    PortCheckChanged(port_check_->isChecked());
    name_edit_->setFocus();
}

HostDialog::~HostDialog() {
    // The key bytes are overwritten before the dialog's memory is freed.
    WipeOctets(values_.key_material);
}

void HostDialog::PortCheckChanged(bool checked) {
    port_edit_->setEnabled(!checked);
}

void HostDialog::SecurityCheckChanged(bool checked) {
    if (!checked) {
        key_button_->setEnabled(false);
        WipeOctets(values_.key_material);
        return;
    }
    key_button_->setEnabled(true);
    if (loading_key_) {
        return;
    }
    // If the prompt yields no key, unchecking the box re-enters this slot with false, which
    // disables the button and wipes the key again.
    AskForKey();
    if (values_.key_material.empty()) {
        security_check_->setChecked(false);
    }
}

void HostDialog::AskForKey() {
    PauseBringToFront();
    LoginDialog login(LoginDialog::Mode::SecurityKey, {}, seal_, this);
    login.exec();
    // The old key is wiped before it is replaced, so an empty result also drops the previously
    // held key.
    WipeOctets(values_.key_material);
    values_.key_material = login.Result();
    ResumeBringToFront();
}

void HostDialog::Confirm() {
    const HostEntryCheck check =
        CheckHostEntry({name_edit_->text().toStdString(), address_edit_->text().toStdString(),
                        port_check_->isChecked(), port_edit_->text().toStdString()});
    if (!check.error.empty()) {
        ShowBoxFrom(this, form_text::kErrorCaption, false, {UiText(check.error)});
        return;
    }
    // Without a working key the box cannot be changed, so a key loaded from `current` is kept; it
    // is dropped only when the box was usable and left unchecked.
    if (!security_check_->isChecked() && working_key_in_use_) {
        WipeOctets(values_.key_material);
    }
    values_.display_name = name_edit_->text().toStdString();
    values_.address = address_edit_->text().toStdString();
    // The port comes from CheckHostEntry's result, not from the edit, so the checked value is what
    // the caller gets.
    values_.port_text = check.port_text;
    accept();
}

}  // namespace qvn::admin
