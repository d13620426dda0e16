// The key and password entry TEnterPasswordQVN_Host_frm (typed twice; a
// Security Key's strength shows as it is typed), and
// the login TLoginQVN_Host_frm, which checks the settings password or takes
// a line for the IP filter editor.
//
//   EnterPasswordDialog entry;
//   bool confirmed = ChangeSecret(entry, SecretKind::SecurityKey, pending.NewRSAPublicKey);
//   bool passed = LoginWithSettingsPassword(parent, stored_hash);
#pragma once

#include <QLineEdit>
#include <functional>

#include "common/crypto_lib/octet_string.h"
#include "hostconfig/core/secret_entry.h"
#include "hostconfig/ui/tool_dialog.h"

class QLabel;

namespace qvn::hostconfig {

class EnterPasswordDialog : public ToolDialog {
  public:
    explicit EnterPasswordDialog(QWidget* parent = nullptr);

    // Shows the dialog with both edits empty; true when confirmed. The typed
    // text is then in the first edit until TakeTyped.
    bool ShowFor(SecretKind kind);
    // The typed text's UTF-8 octets; both edits are emptied.
    OctetString TakeTyped();

  private:
    void Confirm();
    // A Security Key under 12 characters is taken only when the user says so.
    bool ShortKeyConfirmed(const OctetString& key);
    void ShowKeyStrength();

    SecretKind kind_ = SecretKind::SecurityKey;
    QLabel* prompt_;
    QLabel* strength_;  // the Security Key's strength as it is typed
    QLineEdit* first_;
    QLineEdit* second_;
};

// "Change key..." and "Change password...": on confirmation `pending` holds
// the new key string or digest string. A crypto failure is shown and gives
// false, leaving `pending` as it was.
bool ChangeSecret(EnterPasswordDialog& entry, SecretKind kind, OctetString& pending);

// The login form. `on_ok` gets the typed text and tells whether the form
// closes; the form itself closes only through it or through Cancel.
class LoginDialog : public ToolDialog {
  public:
    enum class Mode { Password, Address };
    using OkHandler = std::function<bool(LoginDialog& form, const QString& typed)>;

    LoginDialog(Mode mode, const QString& request, OkHandler on_ok, QWidget* parent = nullptr);

    QLineEdit* Edit() const { return edit_; }

  private:
    QLineEdit* edit_;
    OkHandler on_ok_;
};

// Asks for the settings password until it is right or the user gives up;
// true when it was right.
bool LoginWithSettingsPassword(QWidget* parent, const OctetString& stored_hash);

}  // namespace qvn::hostconfig
