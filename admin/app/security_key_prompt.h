// The Security Key prompt (TEnterSecurityKey_Frm): serves the connections
// that wait in the KeyWaitList one at a time, at the bottom right of the
// work area. A right key answers the Host's challenge; with a Master Key in
// use and "Save Security Key " checked, the key is also sealed into the
// Host's record. Cancelling lets the connection end quietly.
//
//   SecurityKeyPrompt prompt(key_wait_list, callbacks, window);
//   prompt.exec();
//   if (prompt.ServeNextAgain()) { /* post WM_NEED_SECURITY_KEY once more */ }
#pragma once

#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "admin/keys/key_wait_list.h"
#include "admin/messages/lingvo_lib.h"
#include "admin/ui/admin_dialog.h"
#include "common/crypto_lib/octet_string.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace qvn::admin {

struct SecurityKeyPromptHooks {
    bool working_key_in_use = false;
    // Seals a private key string under the working key; empty on failure.
    std::function<OctetString(const OctetString&)> seal;
    // Stores the sealed key in the record of the request's connection.
    std::function<void(const KeyRequest&, const OctetString& sealed)> store;
    // Writes the address book; false when that failed.
    std::function<bool()> save;
    std::string book_path;
};

class SecurityKeyPrompt : public AdminDialog {
    Q_OBJECT

  public:
    enum class Outcome { Cancelled = 0, Accepted = 1, Failed = 2 };

    SecurityKeyPrompt(KeyWaitList& key_wait_list, SecurityKeyPromptHooks hooks, QWidget* parent);

    Outcome Result() const { return outcome_; }
    // True when more connections wait and the prompt should come back.
    bool ServeNextAgain() const { return serve_again_; }

    QLineEdit* KeyEdit() const { return key_edit_; }
    QCheckBox* SaveCheckBox() const { return save_check_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    void TakeRequest();
    void Confirm();
    void Fail(AdminText text);

    KeyWaitList& key_wait_list_;
    SecurityKeyPromptHooks hooks_;
    QLabel* request_label_ = nullptr;
    QLineEdit* key_edit_ = nullptr;
    QCheckBox* save_check_ = nullptr;
    QTimer scan_timer_;
    std::shared_ptr<KeyRequest> request_;
    Outcome outcome_ = Outcome::Cancelled;
    bool stored_ = false;
    bool serve_again_ = false;
};

}  // namespace qvn::admin
