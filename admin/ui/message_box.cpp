/*
 * Builds a fixed-size message dialog whose geometry comes from LayoutMessageBox. Each line becomes
 * a plain-text label sized to its text, and the measured widths let the layout place the labels,
 * the two buttons and the client area. The first button accepts and is the default, while the
 * second rejects and may be hidden, yet Escape still goes through it.
 */
#include "admin/ui/message_box.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <vector>

#include "admin/messages/message_box_layout.h"

namespace qvn::admin {

MessageForm::MessageForm(const QString& caption, bool yes_no, const QStringList& lines,
                         QWidget* parent)
    : AdminDialog("TMessage_frm", parent) {
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    std::vector<QLabel*> labels;
    std::vector<int> widths;
    for (const QString& line : lines) {
        auto* label = new QLabel(line, this);
        // Plain text keeps a line that looks like markup from being rendered; adjustSize then
        // yields the width the layout needs.
        label->setTextFormat(Qt::PlainText);
        label->adjustSize();
        labels.push_back(label);
        widths.push_back(label->width());
    }
    const MessageBoxLayout layout = LayoutMessageBox(widths, yes_no);
    for (size_t index = 0; index < labels.size(); ++index) {
        // All labels share one left edge, while each line takes its own top from the layout.
        labels[index]->move(layout.labels_left, layout.label_tops[index]);
    }
    // Captions are decoded as UTF-8 using their explicit size rather than a terminator.
    first_ = new QPushButton(QString::fromUtf8(layout.first.caption.data(),
                                               static_cast<qsizetype>(layout.first.caption.size())),
                             this);
    first_->setGeometry(layout.first.left, layout.first.top, kMessageBoxButtonWidth,
                        kMessageBoxButtonHeight);
    first_->setDefault(true);
    second_ =
        new QPushButton(QString::fromUtf8(layout.second.caption.data(),
                                          static_cast<qsizetype>(layout.second.caption.size())),
                        this);
    second_->setGeometry(layout.second.left, layout.second.top, kMessageBoxButtonWidth,
                         kMessageBoxButtonHeight);
    second_->setVisible(layout.second.visible);
    connect(first_, &QPushButton::clicked, this, &QDialog::accept);
    connect(second_, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(layout.client_width, layout.client_height);
}

void MessageForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Clicking the second button emits clicked, so Escape rejects through the same connection
        // as pressing that button.
        second_->click();
        return;
    }
    AdminDialog::keyPressEvent(event);
}

// True only when the first button accepted the dialog.
bool ShowMessageBox(QWidget* parent, const QString& caption, bool yes_no,
                    const QStringList& lines) {
    MessageForm box(caption, yes_no, lines, parent);
    return box.exec() == QDialog::Accepted;
}

}  // namespace qvn::admin
