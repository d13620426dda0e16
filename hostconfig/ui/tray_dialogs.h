// The two dialogs the Host's tray menu starts: About and Current connections.
//
//   AboutDialog about;  about.exec();
//   ConnectionsDialog connections(TakeConnectionsSnapshot());  connections.exec();
#pragma once

#include <string>

#include "hostconfig/ui/tool_dialog.h"

namespace qvn::hostconfig {

class AboutDialog : public ToolDialog {
  public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

class ConnectionsDialog : public ToolDialog {
  public:
    // `snapshot`: the text of the Host's connections snapshot.
    explicit ConnectionsDialog(const std::string& snapshot, QWidget* parent = nullptr);
};

}  // namespace qvn::hostconfig
