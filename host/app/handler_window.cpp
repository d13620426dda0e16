#include "host/app/handler_window.h"

#include <QCoreApplication>
#include <QEvent>

#include <chrono>
#include <thread>

#include "host/messages/event_log.h"
#include "host/messages/fatal_error.h"

namespace qvn::host {
namespace {

const QEvent::Type kWindowMessageEvent = QEvent::Type(QEvent::registerEventType());

class WindowMessageEvent final : public QEvent {
  public:
    explicit WindowMessageEvent(const WindowMessage& message)
        : QEvent(kWindowMessageEvent), message(message) {}
    const WindowMessage message;
};

// A restart leaves the old port closed this long before the new bind.
constexpr auto kRestartPause = std::chrono::milliseconds(1000);

bool IsPowerCommand(uint32_t message) {
    return message == WM_HOST_LOGOFF || message == WM_HOST_SHUTDOWN ||
           message == WM_HOST_POWEROFF || message == WM_HOST_REBOOT;
}

}  // namespace

HandlerWindow::~HandlerWindow() {
    class_window_.reset();
}

void HandlerWindow::Post(const WindowMessage& message) {
    QCoreApplication::postEvent(this, new WindowMessageEvent(message));
}

int HandlerWindow::Create() {
    if (class_window_) {
        return 0;
    }
    platform::ClassWindowListenResult listening = platform::ClassWindowListener::Listen(
        kHandlerWindowClass, [this](const platform::PostedMessage& posted) {
            Post({posted.message, posted.wParam, posted.lParam});
        });
    class_window_ = std::move(listening.listener);
    return listening.error;
}

bool HandlerWindow::event(QEvent* event) {
    if (event->type() != kWindowMessageEvent) {
        return QObject::event(event);
    }
    HostWindowProc(static_cast<WindowMessageEvent*>(event)->message);
    return true;
}

void HandlerWindow::HostWindowProc(const WindowMessage& message) {
    if (IsPowerCommand(message.message)) {
        RequestPowerCommand(message.message);
    } else if (message.message == WM_ENDSESSION) {
        EndSession(message);
    } else if (message.message == WM_HOST_RELOAD) {
        Reload();
    } else if (message.message == WM_HOST_QUIT) {
        Quit();
    }
    // WM_HOST_TRAYNOTIFY and everything else: nothing to do without a tray.
}

void HandlerWindow::RequestPowerCommand(uint32_t message) {
    PowerCommandPending_ = true;
    PendingPowerCommand_ = message;
    Post({WM_ENDSESSION, 0, 0});
}

void HandlerWindow::EndSession(const WindowMessage& message) {
    if (!PowerCommandPending_ && message.wParam == 0) {
        return;
    }
    const bool log_off = PowerCommandPending_ ? PendingPowerCommand_ == WM_HOST_LOGOFF
                                              : (message.lParam & ENDSESSION_LOGOFF) != 0;
    WriteLogLine(HostTextOf(log_off ? HostText::ComputerLoggedOff : HostText::ComputerSwitchedOff));
    if (runtime_->ListenerExists()) {
        runtime_->HostShutdown(false);
    }
    StopMessageLoop(0);
}

void HandlerWindow::Reload() {
    runtime_->HostShutdown(true);
    std::this_thread::sleep_for(kRestartPause);
    const int result = runtime_->HostStartup(true);
    if (result != 0) {
        runtime_->HostShutdown(false);
        ReportFatalError(HostTextOf(HostText::ProgramInitializationError));
        StopMessageLoop(result);
    }
}

void HandlerWindow::Quit() {
    runtime_->HostShutdown(false);
    StopMessageLoop(0);
}

void HandlerWindow::StopMessageLoop(int exit_code) {
    QCoreApplication::exit(exit_code);
}

}  // namespace qvn::host
