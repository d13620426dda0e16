// The Add / Properties dialog of a Host (TAddNewHostQVN_frm): display name,
// address, optional Security Key (only while a Master Key is in use) and
// port. It checks what was typed and hands back the values; the main window
// applies them to the address book.
//
//   HostDialog dialog(HostDialog::Mode::Add, {}, /*working_key_in_use=*/false, {}, this);
//   if (dialog.exec() == QDialog::Accepted) { HostDialogValues values = dialog.Values(); }
#pragma once

#include <string>

#include "admin/ui/admin_dialog.h"
#include "admin/ui/master_key_dialogs.h"
#include "common/crypto_lib/octet_string.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qvn::admin {

struct HostDialogValues {
    std::string display_name;
    std::string address;
    std::string port_text;
    OctetString key_material;  // the sealed key; empty for none
};

class HostDialog : public AdminDialog {
    Q_OBJECT

  public:
    enum class Mode { Add, Properties };

    // `current` fills the fields in Properties mode (its key_material is the
    // key last saved); `seal` seals a typed Security Key.
    HostDialog(Mode mode, const HostDialogValues& current, bool working_key_in_use,
               SealFunction seal, QWidget* parent);
    ~HostDialog() override;

    const HostDialogValues& Values() const { return values_; }

    QLineEdit* DisplayNameEdit() const { return name_edit_; }
    QLineEdit* AddressEdit() const { return address_edit_; }
    QLineEdit* PortEdit() const { return port_edit_; }
    QCheckBox* PortCheckBox() const { return port_check_; }
    QCheckBox* SecurityCheckBox() const { return security_check_; }
    QPushButton* KeyButton() const { return key_button_; }
    QPushButton* OkButton() const { return ok_button_; }

  private:
    void PortCheckChanged(bool checked);
    void SecurityCheckChanged(bool checked);
    void AskForKey();
    void Confirm();

    bool working_key_in_use_;
    SealFunction seal_;
    bool loading_key_ = false;
    QLineEdit* name_edit_ = nullptr;
    QLineEdit* address_edit_ = nullptr;
    QCheckBox* security_check_ = nullptr;
    QPushButton* key_button_ = nullptr;
    QCheckBox* port_check_ = nullptr;
    QLineEdit* port_edit_ = nullptr;
    QPushButton* ok_button_ = nullptr;
    HostDialogValues values_;
};

}  // namespace qvn::admin
