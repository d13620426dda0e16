#include "host/app/popup_boxes.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QMetaObject>

#include <atomic>

#include "host/messages/host_message.h"

namespace qvn::host {
namespace {

// Pop-ups raised and not yet closed, the queued ones included.
std::atomic<int> open_popups = 0;

// The wait of WaitForOpenPopups while one runs; used on the loop's thread only.
QEventLoop* popup_wait = nullptr;

void ShowBox(const HostMessage& message) {
    auto* box = new QMessageBox(
        message.Icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information,
        QString::fromStdString(message.Caption), QString::fromStdString(message.Text));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    QObject::connect(box, &QObject::destroyed, [] {
        // Qt announces the last closed window only inside its main loop, not
        // in the wait after it: the wait ends when the count reaches zero.
        if (--open_popups == 0 && popup_wait != nullptr) {
            popup_wait->quit();
        }
    });
    box->show();
}

}  // namespace

void InstallPopupBoxes() {
    SetHostMessageHook([](const HostMessage& message) {
        ++open_popups;
        QMetaObject::invokeMethod(
            qApp, [message] { ShowBox(message); }, Qt::QueuedConnection);
    });
}

void WaitForOpenPopups() {
    if (open_popups == 0) {
        return;
    }
    QEventLoop loop;
    popup_wait = &loop;
    loop.exec();
    popup_wait = nullptr;
}

void StopWaitingForPopups() {
    if (popup_wait != nullptr) {
        popup_wait->quit();
    }
}

}  // namespace qvn::host
