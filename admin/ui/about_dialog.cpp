/*
 * Builds and runs the modal About box: a white panel with the logo picture (its key colour turned
 * white), a bold title and a line of text, above one default OK button that accepts the dialog.
 */
#include "admin/ui/about_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "admin/ui/admin_dialog.h"
#include "admin/ui/form_texts.h"
#include "admin/ui/pictures.h"

namespace qvn::admin {

void RunAboutDialog(QWidget* parent) {
    // This object name is what BlockingDialogVisible matches, so the About box counts as open
    // while it runs.
    AdminDialog dialog("TAboutQVN_Frm", parent);
    dialog.setWindowTitle(form_text::kAboutCaption);
    auto* layout = new QVBoxLayout(&dialog);
    QWidget* panel = AdminDialog::MakeWhitePanel();
    auto* panel_layout = new QVBoxLayout(panel);
    auto* logo = new QLabel;
    logo->setPixmap(QPixmap::fromImage(ReplaceKeyColour(DrawPicture(Picture::Logo), Qt::white)));
    panel_layout->addWidget(logo, 0, Qt::AlignHCenter);
    auto* title = new QLabel(form_text::kAboutTitle);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    panel_layout->addWidget(title, 0, Qt::AlignHCenter);
    panel_layout->addWidget(new QLabel(form_text::kAboutText), 0, Qt::AlignHCenter);
    layout->addWidget(panel);
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(form_text::kPlainOk, QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    // exec blocks until OK or Esc closes the box; the labels and layouts become children of the
    // stack dialog and go with it.
    dialog.exec();
}

}  // namespace qvn::admin
