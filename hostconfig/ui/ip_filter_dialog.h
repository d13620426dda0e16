// The IP filter editor TIPFilterQVN_Host_Frm: the list of filter lines the
// settings dialog stores on its OK; lines are typed into the login form in
// its address mode. Cancel restores the list as it was when shown, Esc
// keeps the changes.
//
//   IPFilterDialog filters;  filters.SetLines(form.IPListBox);
//   filters.exec();  form.IPListBox = filters.Lines();
#pragma once

#include <string>
#include <vector>

#include "hostconfig/core/ip_filter_editor.h"
#include "hostconfig/ui/tool_dialog.h"

class QListWidget;

namespace qvn::hostconfig {

class IPFilterDialog : public ToolDialog {
  public:
    explicit IPFilterDialog(QWidget* parent = nullptr);

    void SetLines(std::vector<std::string> lines);
    const std::vector<std::string>& Lines() const { return editor_.Lines(); }

    int exec() override;
    // Esc and closing the window keep the list as edited.
    void reject() override { done(QDialog::Rejected); }

  private:
    void AddLine();
    void ShowLines();

    IPFilterEditor editor_;
    QListWidget* list_;
};

}  // namespace qvn::hostconfig
