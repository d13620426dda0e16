/*
 * Implements the two secret-entry forms. EnterPasswordDialog asks twice for a Security Key or
 * settings password; Confirm checks the pair with CheckSecretEntry and asks about short keys.
 * ChangeSecret drives ShowFor, TakeTyped and DeriveSecret to replace a pending value. LoginDialog
 * is a one-line form that closes only when its OkHandler returns true; LoginWithSettingsPassword
 * and the IP filter editor supply such handlers. Octet copies of typed text made here are wiped
 * with WipeOctets or explicit_bzero once used.
 */
#include "hostconfig/ui/secret_dialogs.h"

#include <string.h>

#include <QByteArray>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "hostconfig/core/key_strength.h"
#include "hostconfig/ui/message_box.h"

namespace qvn::hostconfig {
namespace {

// The UTF-8 octets of an edit's text; the intermediate copy is wiped.
OctetString EditOctets(const QLineEdit& edit) {
    QByteArray utf8 = edit.text().toUtf8();
    OctetString octets(utf8.constData(), static_cast<size_t>(utf8.size()));
    // explicit_bzero is used rather than memset so the compiler cannot drop the clear of a buffer
    // that is about to be freed.
    explicit_bzero(utf8.data(), static_cast<size_t>(utf8.size()));
    return octets;
}

QLineEdit* MaskedEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    // Password echo mode shows placeholders, never the typed characters.
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// "&OK" and "&Cancel" side by side at the bottom.
std::pair<QPushButton*, QPushButton*> AddOKCancel(QDialog& dialog, QVBoxLayout& layout) {
    auto* ok = new QPushButton(QtText(ConfigText::ButtonOK), &dialog);
    auto* cancel = new QPushButton(QtText(ConfigText::ButtonCancel), &dialog);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout.addLayout(row);
    // Only Cancel is wired here. Each form connects OK itself because each validates differently.
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return {ok, cancel};
}

}  // namespace

EnterPasswordDialog::EnterPasswordDialog(QWidget* parent)
    : ToolDialog("TEnterPasswordQVN_Host_frm", parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeHeaderPanel(QtText(ConfigText::Recommendation),
                                      {QtText(ConfigText::RecommendationText)}));
    prompt_ = new QLabel(this);
    prompt_->setObjectName("Label1");
    first_ = MaskedEdit(this);
    first_->setObjectName("MaskEdit1");
    second_ = MaskedEdit(this);
    second_->setObjectName("MaskEdit2");
    strength_ = new QLabel(this);
    strength_->setObjectName("KeyStrengthLabel");
    strength_->setWordWrap(true);
    layout->addWidget(prompt_);
    layout->addWidget(first_);
    layout->addWidget(strength_);
    layout->addWidget(new QLabel(QtText(ConfigText::Confirmation), this));
    layout->addWidget(second_);
    auto [ok, cancel] = AddOKCancel(*this, *layout);
    // Enter confirms unless Cancel has the focus (a focused button takes Enter).
    ok->setDefault(true);
    // OK runs Confirm, which accepts only once the checks pass, so clicking OK can leave the
    // dialog open.
    connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
    // The rating is recomputed on every change to the first edit. ShowKeyStrength returns at once
    // for passwords.
    connect(first_, &QLineEdit::textChanged, this, [this] { ShowKeyStrength(); });
}

void EnterPasswordDialog::ShowKeyStrength() {
    // Passwords get no rating; ShowFor also hides the label for them.
    if (kind_ != SecretKind::SecurityKey) {
        return;
    }
    OctetString key = EditOctets(*first_);
    strength_->setText(QtText(RateSecurityKey(key).text));
    // The octet copy used for rating is wiped as soon as the text is set.
    WipeOctets(key);
}

bool EnterPasswordDialog::ShortKeyConfirmed(const OctetString& key) {
    // Passwords, and keys that are not short, pass straight through. Only a short Security Key
    // raises the Yes/No box, and Yes returns true.
    if (kind_ != SecretKind::SecurityKey || !IsShortSecurityKey(key)) {
        return true;
    }
    return ShowMessageBox(
        this, QtText(ConfigText::ShortKeyCaption),
        {QtText(ConfigText::ShortKeyWarning), QtText(ConfigText::ShortKeyQuestion)}, true);
}

bool EnterPasswordDialog::ShowFor(SecretKind kind) {
    kind_ = kind;
    // Both edits and the strength label are reset so nothing from an earlier use of the same
    // dialog shows.
    first_->clear();
    second_->clear();
    prompt_->setText(QtText(SecretPrompt(kind)));
    strength_->clear();
    strength_->setVisible(kind == SecretKind::SecurityKey);
    setWindowTitle(QtText(SecretCaption(kind)));
    first_->setFocus();
    // On acceptance the first edit stays filled so TakeTyped can read it. On any other close both
    // edits are emptied here.
    if (exec() == QDialog::Accepted) {
        return true;
    }
    first_->clear();
    second_->clear();
    return false;
}

OctetString EnterPasswordDialog::TakeTyped() {
    OctetString typed = EditOctets(*first_);
    first_->clear();
    second_->clear();
    return typed;
}

void EnterPasswordDialog::Confirm() {
    OctetString first = EditOctets(*first_);
    OctetString second = EditOctets(*second_);
    // refusal carries the message for a failed check, such as a mismatch, or nullopt when the two
    // entries are acceptable.
    const std::optional<ConfigText> refusal = CheckSecretEntry(kind_, first, second);
    // The short-key question is asked only after the entries pass, so a mismatch never prompts it.
    const bool confirmed = !refusal && ShortKeyConfirmed(first);
    // Both copies are wiped before any branch, so every exit below leaves no octet copy behind.
    WipeOctets(first);
    WipeOctets(second);
    if (confirmed) {
        accept();
        return;
    }
    // The entries were fine but the user declined a short key. The key is selected for retyping,
    // with no error box.
    if (!refusal) {
        first_->selectAll();
        first_->setFocus();
        return;
    }
    ShowError(this, QtText(*refusal));
    // After a mismatch the first edit is selected so both can be retyped. Other refusals leave the
    // focus where it was.
    if (*refusal == ConfigText::KeyMismatch || *refusal == ConfigText::PasswordMismatch) {
        first_->selectAll();
        first_->setFocus();
    }
}

bool ChangeSecret(EnterPasswordDialog& entry, SecretKind kind, OctetString& pending) {
    // A cancelled entry leaves pending untouched and gives false.
    if (!entry.ShowFor(kind)) {
        return false;
    }
    OctetString typed = entry.TakeTyped();
    DerivedSecret derived = DeriveSecret(kind, typed);
    // A non-empty error means derivation failed. The box is parented to the dialog's parent, since
    // the entry form is already closed, and pending keeps its old value.
    if (!derived.error.empty()) {
        ShowError(entry.parentWidget(), QtText(derived.error));
        return false;
    }
    // The old pending value is wiped before the derived one is moved in.
    WipeOctets(pending);
    pending = std::move(derived.value);
    return true;
}

LoginDialog::LoginDialog(Mode mode, const QString& request, OkHandler on_ok, QWidget* parent)
    : ToolDialog("TLoginQVN_Host_frm", parent), on_ok_(std::move(on_ok)) {
    setWindowTitle(QtText(ConfigText::LoginCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeHeaderPanel(QtText(ConfigText::LoginRequest), {request}));
    const bool password = mode == Mode::Password;
    layout->addWidget(
        new QLabel(QtText(password ? ConfigText::PasswordLabel : ConfigText::AddressLabel), this));
    edit_ = new QLineEdit(this);
    edit_->setObjectName("MaskEditPassword");
    if (password) {
        edit_->setEchoMode(QLineEdit::Password);
    }
    layout->addWidget(edit_);
    auto [ok, cancel] = AddOKCancel(*this, *layout);
    // Enter acts as OK only in the edit: no button is the default.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    // The form accepts only when the handler agrees; false keeps it open for another try.
    auto confirm = [this] {
        if (on_ok_(*this, edit_->text())) {
            accept();
        }
    };
    connect(ok, &QPushButton::clicked, this, confirm);
    connect(edit_, &QLineEdit::returnPressed, this, confirm);
    edit_->setFocus();
}

bool LoginWithSettingsPassword(QWidget* parent, const OctetString& stored_hash) {
    // passed is captured by reference and set only in the Passed case. Cancel and a crypto failure
    // both leave it false.
    bool passed = false;
    LoginDialog login(
        LoginDialog::Mode::Password, QtText(ConfigText::EnterSettingsPassword),
        [&](LoginDialog& form, const QString&) {
            // The handler reads the edit itself into octets rather than using the QString
            // argument.
            OctetString typed = EditOctets(*form.Edit());
            const LoginResult result = CheckSettingsPassword(typed, stored_hash);
            switch (result.verdict) {
                case LoginVerdict::Passed:
                    form.Edit()->clear();
                    passed = true;
                    return true;
                case LoginVerdict::CryptoFailure:
                    // A crypto failure ends the login: the error is shown and the form rejected.
                    // Returning false stops the confirm lambda from accepting as well.
                    ShowError(&form, QtText(result.error));
                    form.reject();
                    return false;
                // A wrong password falls through to the retry path below, which keeps the form
                // open with the text selected.
                case LoginVerdict::WrongPassword:
                    break;
            }
            ShowError(&form, QtText(ConfigText::WrongPassword));
            form.Edit()->selectAll();
            form.Edit()->setFocus();
            return false;
        },
        parent);
    login.exec();
    return passed;
}

}  // namespace qvn::hostconfig
