/*
 * Builds the set-up wizard's two modal pages and the QtWizardPages object that shows them for the
 * core's wizard sequence. Each page is a WizardPage: keyPressEvent handles Esc, Enter and F1,
 * AddButtons adds "Cancel" and "Next" and records "Next" so showEvent can focus it. A page's
 * constructor must call AddButtons for that focus to happen. ShowRunModePage turns an accepted
 * page into the checked radio choice and any other result into Abandoned; ShowSecurityKeyPage
 * reports only whether the page was accepted.
 */
#include "hostconfig/ui/wizard_pages.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "hostconfig/ui/message_box.h"
#include "hostconfig/ui/tool_dialog.h"

namespace qvn::hostconfig {
namespace {

QLabel* BoldLabel(ConfigText text, QWidget* parent) {
    auto* label = new QLabel(QtText(text), parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// A bold heading and its lines.
void AddNote(QVBoxLayout& layout, ConfigText heading, std::initializer_list<ConfigText> lines,
             QWidget* parent) {
    layout.addWidget(BoldLabel(heading, parent));
    for (ConfigText line : lines) {
        layout.addWidget(new QLabel(QtText(line), parent));
    }
}

}  // namespace

// WizardPage is a plain QDialog, so the class name is set only as its Qt object name.
WizardPage::WizardPage(const char* class_name) {
    setObjectName(QString::fromLatin1(class_name));
    SetDialogIcon(*this);
}

void WizardPage::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            AskToLeave();
            return;
        // Return and Enter accept the page directly, whichever widget has the focus.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            accept();
            return;
        case Qt::Key_F1:
            ShowHelpFile();
            return;
        // Keys not handled above keep QDialog's usual behaviour.
        default:
            QDialog::keyPressEvent(event);
    }
}

void WizardPage::AskToLeave() {
    // The page is rejected only when ShowMessageBox returns true; otherwise it stays open.
    if (ShowMessageBox(
            this, QtText(ConfigText::ExitWizardCaption),
            {QtText(ConfigText::ConfigurationIncomplete), QtText(ConfigText::ExitWizardQuestion)},
            true)) {
        reject();
    }
}

void WizardPage::AddButtons(QVBoxLayout& layout) {
    auto* row = new QHBoxLayout;
    auto* cancel = new QPushButton(QtText(ConfigText::ButtonCancel), this);
    auto* next = new QPushButton(QtText(ConfigText::ButtonNext), this);
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(next);
    layout.addLayout(row);
    // With auto-default off neither button becomes a default button that Enter would press; Enter
    // is handled in keyPressEvent instead.
    cancel->setAutoDefault(false);
    next->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { AskToLeave(); });
    connect(next, &QPushButton::clicked, this, &QDialog::accept);
    next_ = next;
}

void WizardPage::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A page that never called AddButtons has no "Next" to focus.
    if (next_ != nullptr) {
        next_->setFocus();
    }
}

RunModePage::RunModePage(bool service_allowed) : WizardPage("TInstallService_Frm") {
    setWindowTitle(QtText(ConfigText::WizardFirstCaption));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(HeaderPanel(this, QtText(ConfigText::WizardHeading),
                                  {QtText(ConfigText::WizardChooseMode)}));
    for (ConfigText caption :
         {ConfigText::WizardAsService, ConfigText::WizardAtLogon, ConfigText::WizardByHand}) {
        buttons_.push_back(new QRadioButton(QtText(caption), this));
        // The name is taken after push_back, so the buttons are named RadioButton1, RadioButton2
        // and RadioButton3.
        buttons_.back()->setObjectName(QStringLiteral("RadioButton%1").arg(buttons_.size()));
        layout->addWidget(buttons_.back());
    }
    buttons_[0]->setChecked(true);
    if (!service_allowed) {
        // The buttons share a parent and are auto-exclusive, so checking the at-logon button
        // unchecks the service button before it is disabled.
        buttons_[1]->setChecked(true);
        buttons_[0]->setEnabled(false);
    }
    AddNote(*layout, ConfigText::WizardInfo,
            {ConfigText::WizardInfoLine1, ConfigText::WizardInfoLine2}, this);
    AddNote(*layout, ConfigText::WizardNote,
            {ConfigText::WizardNoteServiceLine1, ConfigText::WizardNoteServiceLine2}, this);
    AddButtons(*layout);
}

// Index 0 is Service and index 1 AtLogon; any other state, including the third button, counts as
// ByHand.
RunModeChoice RunModePage::Choice() const {
    if (buttons_[0]->isChecked()) {
        return RunModeChoice::Service;
    }
    return buttons_[1]->isChecked() ? RunModeChoice::AtLogon : RunModeChoice::ByHand;
}

SecurityKeyPage::SecurityKeyPage() : WizardPage("TMasterSecurityKey_frm") {
    setWindowTitle(QtText(ConfigText::WizardSecondCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        HeaderPanel(this, QtText(ConfigText::WizardHeading), {QtText(ConfigText::WizardSetKey)}));
    auto* memo = new QPlainTextEdit(QtText(ConfigText::WizardMemo), this);
    memo->setReadOnly(true);
    // Without focus the memo cannot take the focus away from "Next".
    memo->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(memo);
    AddNote(*layout, ConfigText::WizardNote,
            {ConfigText::WizardNoteSettingsLine1, ConfigText::WizardNoteSettingsLine2}, this);
    AddButtons(*layout);
    resize(560, 380);
}

RunModeChoice QtWizardPages::ShowRunModePage(bool service_allowed) {
    RunModePage page(service_allowed);
    // A rejected page, whether by a confirmed Cancel or Esc or by closing the window, gives
    // Abandoned.
    return page.exec() == QDialog::Accepted ? page.Choice() : RunModeChoice::Abandoned;
}

void QtWizardPages::ShowHostProgramMissing(const std::string& path) {
    // Shows the file-not-found text with the missing path on the line below it.
    ShowMessageBox(nullptr, QtText(ConfigText::CaptionError),
                   {QtText(ConfigText::FileNotFound), QString::fromStdString(path)}, false);
}

bool QtWizardPages::ShowSecurityKeyPage() {
    SecurityKeyPage page;
    // True only when the user accepted the page with "Next" or Enter.
    return page.exec() == QDialog::Accepted;
}

}  // namespace qvn::hostconfig
