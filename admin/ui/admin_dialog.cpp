/*
 * Implements the dialog base: a repeating timer raises the dialog every 100 ms while it is shown,
 * stopped on hide and around boxes shown through ShowBoxFrom. One process-wide help callback, kept
 * in a function-local static, runs on F1. The static helpers build the white panels, header and
 * confirm/cancel row the dialogs share, and BlockingDialogVisible scans top-level widgets for the
 * object names the Security Key prompt waits on.
 */
#include "admin/ui/admin_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <array>
#include <utility>

#include "admin/ui/form_texts.h"
#include "admin/ui/message_box.h"
#include "admin/ui/pictures.h"

namespace qvn::admin {
namespace {

constexpr int kBringToFrontMs = 100;

// Built on first use as a function-local static; it stays empty until SetHelpAction runs.
std::function<void()>& HelpAction() {
    static std::function<void()> help;
    return help;
}

// The dialogs during which a Security Key prompt waits.
constexpr std::array<const char*, 5> kBlockingDialogs = {"TAboutQVN_Frm", "TMasterKeySetQVN_frm",
                                                         "TAddNewHostQVN_frm", "TSettingsQVN_Frm",
                                                         "TMessage_frm"};

}  // namespace

// The class name becomes the object name, which BlockingDialogVisible compares with
// kBlockingDialogs.
AdminDialog::AdminDialog(const char* class_name, QWidget* parent) : QDialog(parent) {
    setObjectName(class_name);
    bring_to_front_.setInterval(kBringToFrontMs);
    // The timer only repeats here; showEvent starts it, so nothing is raised before the dialog is
    // shown.
    connect(&bring_to_front_, &QTimer::timeout, this, [this] { raise(); });
}

void AdminDialog::ResumeBringToFront() {
    // Checking visibility keeps the timer off for a dialog that was hidden while its box was up.
    if (isVisible()) {
        bring_to_front_.start();
    }
}

void AdminDialog::SetHelpAction(std::function<void()> help) {
    HelpAction() = std::move(help);
}

void AdminDialog::RunHelpAction() {
    // With no action set, F1 does nothing.
    if (HelpAction()) {
        HelpAction()();
    }
}

// The panel has no parent; the layout it is added to hands it to that layout's widget.
QWidget* AdminDialog::MakeWhitePanel() {
    auto* panel = new QWidget;
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(palette);
    return panel;
}

QPushButton* AdminDialog::AddConfirmButtons(QBoxLayout* layout, const char* confirm_word,
                                            const char* cancel_word) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* confirm = new QPushButton(confirm_word);
    confirm->setDefault(true);
    auto* cancel = new QPushButton(cancel_word);
    // With auto-default off, focusing cancel does not make it the default, so Enter still presses
    // confirm.
    cancel->setAutoDefault(false);
    row->addWidget(confirm);
    row->addWidget(cancel);
    layout->addLayout(row);
    // Only cancel is wired here; the caller connects the returned confirm button.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return confirm;
}

QWidget* AdminDialog::MakeHeader(const QString& text, QLabel** text_label) {
    QWidget* header = MakeWhitePanel();
    auto* layout = new QHBoxLayout(header);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(form_text::kInformation);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* body = new QLabel(text);
    body->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(body);
    layout->addLayout(texts, 1);
    auto* picture = new QLabel;
    picture->setPixmap(
        QPixmap::fromImage(ReplaceKeyColour(DrawPicture(Picture::DialogHeader), Qt::white)));
    layout->addWidget(picture);
    // Passing a non-null text_label hands the body label back to the caller; null skips it.
    if (text_label != nullptr) {
        *text_label = body;
    }
    return header;
}

void AdminDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Started after the base show, so every showing restarts the 100 ms raising.
    bring_to_front_.start();
}

void AdminDialog::hideEvent(QHideEvent* event) {
    // Stopped before the base hide, so no raise reaches a window that is going away.
    bring_to_front_.stop();
    QDialog::hideEvent(event);
}

void AdminDialog::keyPressEvent(QKeyEvent* event) {
    // F1 is taken here and never reaches QDialog; all other keys keep its Esc and Enter handling.
    if (event->key() == Qt::Key_F1) {
        RunHelpAction();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ShowBoxFrom(AdminDialog* dialog, const char* caption, bool yes_no, const QStringList& lines) {
    // Pausing keeps the dialog from raising itself over its own box; ResumeBringToFront restarts
    // only if the dialog is still visible.
    dialog->PauseBringToFront();
    const bool answer = ShowMessageBox(dialog, caption, yes_no, lines);
    dialog->ResumeBringToFront();
    return answer;
}

bool BlockingDialogVisible() {
    // Hidden widgets are skipped; any visible one whose object name exactly equals one of the five
    // names answers true.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible()) {
            continue;
        }
        for (const char* name : kBlockingDialogs) {
            if (widget->objectName() == QLatin1String(name)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace qvn::admin
