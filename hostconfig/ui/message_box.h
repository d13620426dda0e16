// The tool's own message box TMessageQVN_Host_Frm: lines centred as a block,
// "&OK" or "&Yes" / "&No"; Esc answers like the right-hand button.
//
//   if (ShowMessageBox(this, "ERROR", {"Specified folder does not exist"}, false)) { ... }
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace qvn::hostconfig {

// True when the left button ("&OK" or "&Yes") closed the box.
bool ShowMessageBox(QWidget* parent, const QString& caption, const QStringList& lines, bool yes_no);

// The usual error box: caption "ERROR", one line, "&OK".
void ShowError(QWidget* parent, const QString& line);

}  // namespace qvn::hostconfig
