/*
 * Shows a modal box placed by hand. The label widths are measured and LayOutMessageBox turns them
 * into label and button positions plus a fixed client size; no Qt layouts are involved.
 * ShowMessageBox builds the box, beeps and runs it. ShowError is the one-line OK case.
 */
#include "hostconfig/ui/message_box.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "hostconfig/core/message_box_layout.h"
#include "hostconfig/ui/tool_dialog.h"

namespace qvn::hostconfig {
namespace {

class MessageBoxDialog : public ToolDialog {
  public:
    MessageBoxDialog(QWidget* parent, const QString& caption, const QStringList& lines, bool yes_no)
        : ToolDialog("TMessageQVN_Host_Frm", parent) {
        setWindowTitle(caption);
        // Labels are created and sized before anything else because their natural widths are the
        // input to the layout computation.
        std::vector<QLabel*> labels;
        std::vector<int> widths;
        for (const QString& line : lines) {
            auto* label = new QLabel(line, this);
            // adjustSize shrinks or grows each label to its text, so width() reports the text's
            // width.
            label->adjustSize();
            labels.push_back(label);
            widths.push_back(label->width());
        }
        const MessageBoxLayout layout = LayOutMessageBox(widths, yes_no);
        for (size_t line = 0; line < labels.size(); ++line) {
            labels[line]->move(layout.labels_left, layout.label_tops[line]);
        }
        auto* first =
            new QPushButton(QtText(yes_no ? ConfigText::ButtonYes : ConfigText::ButtonOK), this);
        first->setObjectName("Button1");
        first->setGeometry(layout.first_button_left, layout.buttons_top, kMessageBoxButtonWidth,
                           kMessageBoxButtonHeight);
        // The left button is the default, so Enter answers OK or Yes.
        first->setDefault(true);
        connect(first, &QPushButton::clicked, this, &QDialog::accept);
        if (yes_no) {
            auto* second = new QPushButton(QtText(ConfigText::ButtonNo), this);
            second->setObjectName("Button2");
            second->setGeometry(layout.second_button_left, layout.buttons_top,
                                kMessageBoxButtonWidth, kMessageBoxButtonHeight);
            // No goes through reject, the same path Esc takes, so Esc answers No. In an OK-only
            // box Esc still rejects and the caller gets false.
            connect(second, &QPushButton::clicked, this, &QDialog::reject);
        }
        // A fixed size keeps the hand-computed positions valid; the user cannot resize the box.
        setFixedSize(layout.client_width, layout.client_height);
    }
};

}  // namespace

bool ShowMessageBox(QWidget* parent, const QString& caption, const QStringList& lines,
                    bool yes_no) {
    MessageBoxDialog box(parent, caption, lines, yes_no);
    QApplication::beep();
    // Only the left button accepts. No, Esc and closing the window all give false.
    return box.exec() == QDialog::Accepted;
}

void ShowError(QWidget* parent, const QString& line) {
    ShowMessageBox(parent, QtText(ConfigText::CaptionError), {line}, false);
}

}  // namespace qvn::hostconfig
