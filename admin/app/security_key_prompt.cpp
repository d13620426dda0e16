/*
 * Asks the administrator for the Security Key of one waiting connection at a time. When shown, the
 * dialog sits at the bottom right of the primary screen's work area. Once the event loop turns, it
 * takes the next request from the KeyWaitList. A half-second timer then rejects the dialog as soon
 * as that request stops waiting, and otherwise keeps it raised. Confirm turns the typed text into
 * a key string, opens the Host's challenge with it and answers the request, sealing and storing
 * the key through the hooks when asked. done settles the outcome: it saves the book, refuses an
 * unanswered request and records whether more connections still wait.
 */
#include "admin/app/security_key_prompt.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "admin/keys/challenge_key.h"
#include "admin/ui/form_texts.h"
#include "admin/ui/message_box.h"
#include "admin/ui/ui_text.h"
#include "common/crypto_lib/crypto_lib.h"

namespace qvn::admin {
namespace {

constexpr int kScanMs = 500;

}  // namespace

SecurityKeyPrompt::SecurityKeyPrompt(KeyWaitList& key_wait_list, SecurityKeyPromptHooks hooks,
                                     QWidget* parent)
    : AdminDialog("TEnterSecurityKey_Frm", parent),
      key_wait_list_(key_wait_list),
      hooks_(std::move(hooks)) {
    setWindowTitle(form_text::kConnectingCaption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeHeader(UiText(AdminText::SecurityKeyProtects)));
    request_label_ = new QLabel;
    layout->addWidget(request_label_);
    key_edit_ = new QLineEdit;
    key_edit_->setEchoMode(QLineEdit::Password);
    layout->addWidget(key_edit_);
    save_check_ = new QCheckBox(form_text::kSaveSecurityKey);
    // Saving is offered only while a working key is in use; otherwise the box is unchecked and
    // disabled.
    save_check_->setEnabled(hooks_.working_key_in_use);
    save_check_->setChecked(hooks_.working_key_in_use);
    layout->addWidget(save_check_);
    connect(AddConfirmButtons(layout, form_text::kOk, form_text::kCancel), &QPushButton::clicked,
            this, &SecurityKeyPrompt::Confirm);
    scan_timer_.setInterval(kScanMs);
    connect(&scan_timer_, &QTimer::timeout, this, [this] {
        if (!request_ || !request_->Waiting()) {
            reject();
            return;
        }
        raise();
    });
}

void SecurityKeyPrompt::showEvent(QShowEvent* event) {
    AdminDialog::showEvent(event);
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // right() and bottom() are inclusive, hence the +1. For an area at x 0 that is 1920 wide
        // and a 400-wide frame, the left edge lands at 1919 + 1 - 400 = 1520.
        move(area.right() + 1 - frameGeometry().width(),
             area.bottom() + 1 - frameGeometry().height());
    }
    key_edit_->clear();
    key_edit_->setFocus();
    // The zero timer defers taking the request until the dialog has been shown. With no request
    // waiting, the dialog rejects itself at once.
    QTimer::singleShot(0, this, &SecurityKeyPrompt::TakeRequest);
}

void SecurityKeyPrompt::TakeRequest() {
    request_ = key_wait_list_.TakeNextWaiting();
    if (!request_) {
        reject();
        return;
    }
    request_label_->setText(
        UiText(FormatAdminText(AdminText::EnterSecurityKeyFor, {request_->DisplayName()})));
    scan_timer_.start();
}

void SecurityKeyPrompt::Fail(AdminText text) {
    outcome_ = Outcome::Failed;
    scan_timer_.stop();
    ShowBoxFrom(this, form_text::kErrorCaption, false, {UiText(text)});
    reject();
}

void SecurityKeyPrompt::Confirm() {
    if (!request_) {
        return;
    }
    OctetString typed = key_edit_->text().toStdString();
    if (typed.empty()) {
        // The timer is stopped while the modal error box is up, so its tick cannot reject the
        // dialog underneath. The administrator may type again.
        scan_timer_.stop();
        ShowBoxFrom(this, form_text::kErrorCaption, false, {UiText(AdminText::WrongSecurityKey)});
        scan_timer_.start();
        key_edit_->setFocus();
        return;
    }
    setCursor(Qt::WaitCursor);
    OctetString key_string = crypto_lib::RSAKeyStringFromText(typed, false);
    WipeOctets(typed);
    // A key string of three octets or fewer is not tried on the challenge at all. It ends the
    // prompt as a failure, whereas a key that merely fails to open the challenge lets the
    // administrator try again.
    std::optional<protocol::ChallengeBytes> challenge =
        key_string.size() > 3 ? OpenChallenge(request_->ChallengePayload(), key_string)
                              : std::nullopt;
    unsetCursor();
    if (key_string.size() <= 3) {
        WipeOctets(key_string);
        Fail(AdminText::AuthentificationFailed);
        return;
    }
    if (!challenge) {
        WipeOctets(key_string);
        scan_timer_.stop();
        ShowBoxFrom(this, form_text::kErrorCaption, false, {UiText(AdminText::WrongSecurityKey)});
        scan_timer_.start();
        key_edit_->setFocus();
        return;
    }
    // The request may have been refused or ended while the key was checked. In that case nothing
    // is answered, the outcome stays Cancelled and the key is still wiped.
    if (request_->Waiting()) {
        if (hooks_.working_key_in_use && save_check_->isChecked()) {
            const OctetString sealed = hooks_.seal(key_string);
            // When sealing fails, the connection still gets its answer. The prompt nevertheless
            // ends as Failed, which makes done refuse every other waiting request.
            if (sealed.empty()) {
                request_->Answer(KeyAnswer(*challenge, key_string));
                WipeOctets(key_string);
                challenge->fill(0);
                Fail(AdminText::AuthentificationFailed);
                return;
            }
            hooks_.store(*request_, sealed);
            stored_ = true;
        }
        request_->Answer(KeyAnswer(*challenge, key_string));
        outcome_ = Outcome::Accepted;
    }
    WipeOctets(key_string);
    challenge->fill(0);
    accept();
}

void SecurityKeyPrompt::done(int result) {
    scan_timer_.stop();
    key_edit_->clear();
    // The book is written only when a key was both stored and accepted. A write failure is
    // reported against the parent, since this dialog is closing.
    if (outcome_ == Outcome::Accepted && stored_ && !hooks_.save()) {
        ShowMessageBox(parentWidget(), form_text::kErrorCaption, false,
                       {UiText(AdminText::UnableToSave), QString::fromStdString(hooks_.book_path)});
    }
    if (outcome_ != Outcome::Accepted && request_ && request_->Waiting()) {
        request_->Refuse();
    }
    // A failure refuses every waiting connection. Otherwise serve_again_ tells the caller to bring
    // the prompt back while requests remain.
    if (outcome_ == Outcome::Failed) {
        key_wait_list_.RefuseAll();
    } else {
        serve_again_ = !key_wait_list_.Empty();
    }
    AdminDialog::done(result);
}

}  // namespace qvn::admin
