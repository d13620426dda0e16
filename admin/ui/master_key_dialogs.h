// The dialogs of the Master Key and of typed Security Keys: the first-run
// explanation (TFirstRun_Frm), setting a new Master Key
// (TMasterKeySetQVN_frm) and the login / Security Key entry (TLoginQVN_frm).
//
//   if (RunFirstRunDialog(window)) { std::string key = RunMasterKeySetDialog(window, prompt); }
#pragma once

#include <functional>
#include <string>

#include "admin/ui/admin_dialog.h"
#include "common/crypto_lib/octet_string.h"

class QLineEdit;

namespace qvn::admin {

// True when the administrator chose to set a Master Key.
bool RunFirstRunDialog(QWidget* parent);

class MasterKeySetDialog : public AdminDialog {
    Q_OBJECT

  public:
    MasterKeySetDialog(const QString& prompt, QWidget* parent);
    ~MasterKeySetDialog() override;

    // The accepted key; empty when cancelled.
    std::string Key() const { return key_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    void Confirm();

    QLineEdit* key_edit_ = nullptr;
    QLineEdit* confirmation_edit_ = nullptr;
    std::string key_;
};

// The new Master Key text, or empty when cancelled.
std::string RunMasterKeySetDialog(QWidget* parent, const QString& prompt);

// Seals a typed Security Key's private key string under the working key;
// empty on failure.
using SealFunction = std::function<OctetString(const OctetString& private_key_string)>;

class LoginDialog : public AdminDialog {
    Q_OBJECT

  public:
    enum class Mode { MasterKey, SecurityKey };

    // Master Key mode checks the typed text against `stored_digest`; Security
    // Key mode derives the private key string and seals it with `seal`.
    LoginDialog(Mode mode, OctetString stored_digest, SealFunction seal, QWidget* parent);
    ~LoginDialog() override;

    // The Master Key text that matched, or the sealed key; empty otherwise.
    const OctetString& Result() const { return result_; }

  private:
    void Confirm();
    void ConfirmMasterKey(OctetString& typed);
    void ConfirmSecurityKey(OctetString& typed);

    Mode mode_;
    OctetString stored_digest_;
    SealFunction seal_;
    QLineEdit* password_edit_ = nullptr;
    OctetString result_;
};

}  // namespace qvn::admin
