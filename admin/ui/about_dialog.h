// The About box (TAboutQVN_Frm).
#pragma once

class QWidget;

namespace qvn::admin {

void RunAboutDialog(QWidget* parent);

}  // namespace qvn::admin
