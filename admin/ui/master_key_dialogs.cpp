/*
 * Runs the Master Key dialogs. One explains the first run with Cancel and Next. A second takes a
 * new Master Key twice, checks it and keeps it. A login dialog either compares the MD5 of the
 * typed text with a stored digest or turns the typed text into a key string sealed by a
 * caller-supplied function. Typed text is taken as OctetString copies that go to WipeOctets once
 * they are no longer needed, and the password edits are emptied on show and on close.
 */
#include "admin/ui/master_key_dialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "admin/ui/dialog_rules.h"
#include "admin/ui/form_texts.h"
#include "admin/ui/ui_text.h"
#include "common/crypto_lib/crypto_lib.h"

namespace qvn::admin {
namespace {

QLineEdit* PasswordEdit() {
    auto* edit = new QLineEdit;
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// Wipes what a password edit held before it is cleared.
void ClearKeyEdit(QLineEdit* edit) {
    QString text = edit->text();
    text.fill(QChar(0));
    edit->clear();
}

// Converts the text to UTF-8 bytes in a new string, which the caller then passes to WipeOctets.
OctetString TakeText(QLineEdit* edit) {
    return edit->text().toStdString();
}

}  // namespace

bool RunFirstRunDialog(QWidget* parent) {
    // Cancel and Next map to reject and accept, so true comes only from Next or its Enter default.
    AdminDialog dialog("TFirstRun_Frm", parent);
    dialog.setWindowTitle(form_text::kFirstRunCaption);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(AdminDialog::MakeHeader(form_text::kReadInformation));
    auto* memo = new QPlainTextEdit;
    memo->setReadOnly(true);
    for (const char* line : form_text::kFirstRunLines) {
        memo->appendPlainText(line);
    }
    layout->addWidget(memo);
    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel = buttons->addButton(form_text::kCancel, QDialogButtonBox::RejectRole);
    QPushButton* next = buttons->addButton(form_text::kNext, QDialogButtonBox::AcceptRole);
    static_cast<void>(cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Made default once it is inside the dialog: before, the dialog does not
    // learn of it and Enter would press "Cancel", its first button.
    next->setDefault(true);
    next->setFocus();
    return dialog.exec() == QDialog::Accepted;
}

MasterKeySetDialog::MasterKeySetDialog(const QString& prompt, QWidget* parent)
    : AdminDialog("TMasterKeySetQVN_frm", parent) {
    setWindowTitle(form_text::kMasterKeySetCaption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeHeader(form_text::kMasterKeyUse));
    layout->addWidget(new QLabel(prompt));
    key_edit_ = PasswordEdit();
    layout->addWidget(key_edit_);
    layout->addWidget(new QLabel(form_text::kConfirmationLabel));
    confirmation_edit_ = PasswordEdit();
    layout->addWidget(confirmation_edit_);
    // OK runs Confirm instead of accepting directly, so a refused key keeps the dialog open.
    connect(AddConfirmButtons(layout, form_text::kOk, form_text::kCancel), &QPushButton::clicked,
            this, &MasterKeySetDialog::Confirm);
}

MasterKeySetDialog::~MasterKeySetDialog() {
    WipeOctets(key_);
}

// Both edits are emptied each time the dialog shows, so it never opens with a key typed earlier.
void MasterKeySetDialog::showEvent(QShowEvent* event) {
    ClearKeyEdit(key_edit_);
    ClearKeyEdit(confirmation_edit_);
    key_edit_->setFocus();
    AdminDialog::showEvent(event);
}

// CheckNewMasterKey returns an empty message for an acceptable pair. The confirmation copy is
// wiped either way, and the key copy is wiped on failure, so only an accepted key reaches key_.
void MasterKeySetDialog::Confirm() {
    OctetString key = TakeText(key_edit_);
    OctetString confirmation = TakeText(confirmation_edit_);
    const std::string message = CheckNewMasterKey(key, confirmation);
    WipeOctets(confirmation);
    if (!message.empty()) {
        WipeOctets(key);
        ShowBoxFrom(this, form_text::kErrorCaption, false, {UiText(message)});
        key_edit_->setFocus();
        key_edit_->selectAll();
        return;
    }
    key_ = std::move(key);
    accept();
}

// Accept, reject and the close button all pass through done, so the edits are emptied on every way
// out.
void MasterKeySetDialog::done(int result) {
    ClearKeyEdit(key_edit_);
    ClearKeyEdit(confirmation_edit_);
    AdminDialog::done(result);
}

// Key() is empty unless Confirm accepted a key.
std::string RunMasterKeySetDialog(QWidget* parent, const QString& prompt) {
    MasterKeySetDialog dialog(prompt, parent);
    dialog.exec();
    return dialog.Key();
}

LoginDialog::LoginDialog(Mode mode, OctetString stored_digest, SealFunction seal, QWidget* parent)
    : AdminDialog("TLoginQVN_frm", parent),
      mode_(mode),
      stored_digest_(std::move(stored_digest)),
      seal_(std::move(seal)) {
    const bool master = mode == Mode::MasterKey;
    setWindowTitle(UiText(master ? AdminText::LoginCaption : AdminText::SecurityPropertiesCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeHeader(
        UiText(master ? AdminText::CancelLosesSavedKeys : AdminText::SecurityKeyProtects)));
    layout->addWidget(new QLabel(
        UiText(master ? AdminText::EnterMasterKeyOrCancel : AdminText::SecurityKeyOfHost)));
    password_edit_ = PasswordEdit();
    layout->addWidget(password_edit_);
    connect(AddConfirmButtons(layout, form_text::kPlainOk, form_text::kPlainCancel),
            &QPushButton::clicked, this, &LoginDialog::Confirm);
    password_edit_->setFocus();
}

LoginDialog::~LoginDialog() {
    WipeOctets(result_);
    ClearKeyEdit(password_edit_);
}

// Whichever check runs, the typed copy is wiped afterwards, including whatever remains of it after
// a check has moved it into result_.
void LoginDialog::Confirm() {
    OctetString typed = TakeText(password_edit_);
    if (mode_ == Mode::MasterKey) {
        ConfirmMasterKey(typed);
    } else {
        ConfirmSecurityKey(typed);
    }
    WipeOctets(typed);
}

void LoginDialog::ConfirmMasterKey(OctetString& typed) {
    const OctetString digest = crypto_lib::MD5OfText(typed);
    // A digest shorter than kDigestOctets for non-empty text is treated as a crypto-library
    // failure and rejects the dialog. Empty text skips this test and goes straight to the
    // comparison.
    if (digest.size() < crypto_lib::kDigestOctets && !typed.empty()) {
        ShowBoxFrom(this, form_text::kErrorCaption, false,
                    {UiText(AdminText::CryptoLibraryMissing)});
        reject();
        return;
    }
    // A wrong key keeps the dialog open with the text selected for retyping.
    if (digest != stored_digest_) {
        ShowBoxFrom(this, form_text::kErrorCaption, false, {UiText(AdminText::WrongMasterKey)});
        password_edit_->setFocus();
        password_edit_->selectAll();
        return;
    }
    result_ = std::move(typed);
    accept();
}

void LoginDialog::ConfirmSecurityKey(OctetString& typed) {
    // An empty key is refused with the too-short message for a length of 1, and the dialog stays
    // open.
    if (typed.empty()) {
        ShowBoxFrom(this, form_text::kErrorCaption, false,
                    {UiText(FormatAdminText(AdminText::MasterKeyTooShort, {"1"}))});
        return;
    }
    setCursor(Qt::WaitCursor);
    OctetString key_string = crypto_lib::RSAKeyStringFromText(typed, false);
    unsetCursor();
    // Sealing runs only when the derived string is longer than 3 octets and a seal function was
    // supplied; otherwise result_ keeps its earlier value.
    if (key_string.size() > 3 && seal_) {
        result_ = seal_(key_string);
    }
    WipeOctets(key_string);
    // A result under 3 octets is cleared and reported, yet the dialog is still accepted, so an
    // accepted dialog can return an empty Result().
    if (result_.size() < 3) {
        result_.clear();
        ShowBoxFrom(this, form_text::kErrorCaption, false,
                    {UiText(AdminText::CryptoLibraryMissing)});
    }
    accept();
}

}  // namespace qvn::admin
