// Test support: answers modal dialogs as a user would, from inside their own
// event loops. Each expected dialog is named by its class name (the object
// name every tool dialog carries) and answered once, in order. A dialog that
// does not come in time fails the test, and every modal dialog then shown is
// rejected, so that the test ends instead of waiting in a dialog for ever.
//
//   ModalResponder responder;
//   responder.Expect("TEnterPasswordQVN_Host_frm", [](QDialog& entry) { entry.reject(); });
//   settings.findChild<QCheckBox*>("SecurityKeyUseCheckBox")->setChecked(true);
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <utility>

namespace qvn::hostconfig::testing {

class ModalResponder {
  public:
    using Answer = std::function<void(QDialog&)>;

    static constexpr int kDialogLimitMs = 20000;

    ModalResponder() {
        QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
        poll_.start(10);
    }

    void Expect(const char* class_name, Answer answer) {
        if (expected_.empty()) {
            waiting_.start();
        }
        expected_.emplace_back(QString::fromLatin1(class_name), std::move(answer));
    }

    // Runs the event loop until every expected dialog was answered; false
    // when some were not within the limit.
    bool WaitUntilAnswered(int limit_ms = 10000) {
        QElapsedTimer clock;
        clock.start();
        while (!expected_.empty() && clock.elapsed() < limit_ms) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return expected_.empty();
    }

    bool AllAnswered() const { return expected_.empty(); }

  private:
    // Answers the active modal dialog once per activation (until another
    // dialog is active or it closes); the answer runs
    // from a fresh event so that a dialog it opens does not stop the polling.
    void Poll() {
        QWidget* active = QApplication::activeModalWidget();
        if (!expected_.empty() && waiting_.hasExpired(kDialogLimitMs)) {
            ADD_FAILURE() << "no dialog " << expected_.front().first.toStdString();
            expected_.clear();
            given_up_ = true;
        }
        if (given_up_ && active != nullptr) {
            if (auto* stuck = qobject_cast<QDialog*>(active)) {
                stuck->reject();
            }
            return;
        }
        if (active != answered_) {
            answered_ = nullptr;
        }
        auto* dialog = qobject_cast<QDialog*>(active);
        if (dialog == nullptr || answered_ != nullptr || expected_.empty() ||
            dialog->objectName() != expected_.front().first) {
            return;
        }
        answered_ = dialog;
        waiting_.start();
        // A dialog shown again later is a new activation.
        QObject::connect(
            dialog, &QDialog::finished, &poll_, [this] { answered_ = nullptr; },
            Qt::SingleShotConnection);
        Answer answer = std::move(expected_.front().second);
        expected_.pop_front();
        QTimer::singleShot(0, dialog, [dialog, answer] { answer(*dialog); });
    }

    QTimer poll_;
    QElapsedTimer waiting_;  // since the last answer or the first expectation
    bool given_up_ = false;
    std::deque<std::pair<QString, Answer>> expected_;
    QPointer<QWidget> answered_;
};

// The dialog's button with this text (mnemonic included).
inline QAbstractButton* ButtonOf(QDialog& dialog, const QString& text) {
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

inline void Click(QDialog& dialog, const QString& text) {
    if (QAbstractButton* button = ButtonOf(dialog, text)) {
        button->click();
    }
}

inline void Type(QDialog& dialog, const char* edit_name, const QString& text) {
    if (auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(edit_name))) {
        edit->setText(text);
    }
}

// Every label text of the dialog, joined by new lines.
inline QString LabelTexts(QDialog& dialog) {
    QStringList texts;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts.join('\n');
}

}  // namespace qvn::hostconfig::testing
