// The Admin program's own modal message box (TMessage_frm): one label per
// line in a left-aligned block centred in the box, "&OK" or "&Yes"/"&No".
// It answers true only for the first button; Esc, the second button and
// closing the box answer false.
//
//   if (ShowMessageBox(this, "Confirmation", true, {"Delete 3 Hosts?"})) { ... }
#pragma once

#include <QStringList>

#include "admin/ui/admin_dialog.h"

class QPushButton;

namespace qvn::admin {

class MessageForm : public AdminDialog {
    Q_OBJECT

  public:
    MessageForm(const QString& caption, bool yes_no, const QStringList& lines, QWidget* parent);

    QPushButton* FirstButton() const { return first_; }
    QPushButton* SecondButton() const { return second_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QPushButton* first_ = nullptr;
    QPushButton* second_ = nullptr;
};

bool ShowMessageBox(QWidget* parent, const QString& caption, bool yes_no, const QStringList& lines);

}  // namespace qvn::admin
