// The log-folder dialog TDirSelectQVN_Host_Frm: a folder tree; OK reports the
// current folder.
//
//   DirSelectDialog folders;
//   if (folders.ChooseFolder(current)) { edit->setText(folders.ChosenFolder()); }
#pragma once

#include "hostconfig/ui/tool_dialog.h"

class QFileSystemModel;
class QTreeView;

namespace qvn::hostconfig {

class DirSelectDialog : public ToolDialog {
  public:
    explicit DirSelectDialog(QWidget* parent = nullptr);

    // Shows the tree at `start`; true when OK closed it.
    bool ChooseFolder(const QString& start);
    QString ChosenFolder() const;

  private:
    QFileSystemModel* model_;
    QTreeView* tree_;
};

}  // namespace qvn::hostconfig
