/*
 * Messages posted from any thread, or received by the class-window listener, become queued Qt
 * events, so each one is handled on the event loop's thread; event hands them to HostWindowProc.
 * The handlers drive the HostRuntime given by SetRuntime to reload, quit, refresh the tray and end
 * the session. A power command is only recorded and re-posted as WM_ENDSESSION, and it runs either
 * at once through the end-of-session decision or after the loop in RunMessageLoop.
 * StopMessageLoop_ latches, and once it is set, later messages, signals and display loss do
 * nothing.
 */
#include "host/app/handler_window.h"

#include <QCoreApplication>
#include <QEvent>

#include <signal.h>

#include <chrono>
#include <thread>

#include "common/platform/program_folder.h"
#include "host/app/power_command.h"
#include "host/messages/fatal_error.h"
#include "host/service/run_mode.h"
#include "host/service/service_status.h"
#include "host/settings/registry_settings.h"

namespace qvn::host {
namespace {

// Registered once at program start; event() uses this type to tell these events from Qt's own.
const QEvent::Type kWindowMessageEvent = QEvent::Type(QEvent::registerEventType());

// Holds its own copy of the message, so the sender's value may go away once postEvent has taken
// the event.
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
    tray_.reset();
    class_window_.reset();
}

void HandlerWindow::Post(const WindowMessage& message) {
    // Qt owns the event once it is posted and delivers it on this object's thread, so callers on
    // other threads never run the handlers themselves.
    QCoreApplication::postEvent(this, new WindowMessageEvent(message));
}

int HandlerWindow::Create() {
    // A restart calls Create again and the listener survives it. A failing listen returns before
    // any tray icon is made.
    if (!class_window_) {
        platform::ClassWindowListenResult listening = platform::ClassWindowListener::Listen(
            kHandlerWindowClass, [this](const platform::PostedMessage& posted) {
                Post({posted.message, posted.wParam, posted.lParam});
            });
        if (listening.error != 0) {
            return listening.error;
        }
        class_window_ = std::move(listening.listener);
    }
    if (!tray_ && HostTrayIcon::ShouldShow(HostSettings().HideTrayIcon_Use)) {
        // The sources capture this and read runtime_ whenever the tray asks, so runtime_ must
        // already be set by the time of the Update just below.
        tray_ = std::make_unique<HostTrayIcon>(HostTrayIcon::Sources{
            [this] { return runtime_->ConnectionCount(); },
            {[this] { return runtime_->ConnectionSnapshot(); }, platform::ProgramFolder()}});
        tray_->Update();
    }
    return 0;
}

void HandlerWindow::RemoveTrayIcon() {
    // Without the display the icon has gone with it, and Qt may no longer be
    // asked to draw.
    if (tray_ && !display_lost_) {
        tray_->Remove();
        tray_.reset();
    }
}

int HandlerWindow::RunMessageLoop() {
    // exec returns the code given to StopMessageLoop. Quit or EndSession may already have shut the
    // Host down, so the shutdown here happens only while a listener still exists.
    const int exit_code = QCoreApplication::exec();
    if (runtime_->ListenerExists()) {
        runtime_->HostShutdown(false);
    }
    // The command runs only after the shutdown, so the Host has logged its end first. The
    // immediate path clears the flag, so a command runs at most once.
    if (PowerCommandPending_) {
        ExecutePowerCommand(PendingPowerCommand_);
    }
    return exit_code;
}

void HandlerWindow::StopMessageLoop(int exit_code) {
    // The latch is set before exit because exec returns only at the loop's next turn. Events
    // already queued still arrive, and HostWindowProc drops them.
    StopMessageLoop_ = true;
    QCoreApplication::exit(exit_code);
}

bool HandlerWindow::event(QEvent* event) {
    if (event->type() != kWindowMessageEvent) {
        return QObject::event(event);
    }
    HostWindowProc(static_cast<WindowMessageEvent*>(event)->message);
    return true;
}

void HandlerWindow::HostWindowProc(const WindowMessage& message) {
    // The loop ends at its next turn; what is still queued goes unhandled.
    if (StopMessageLoop_) {
        return;
    }
    if (IsPowerCommand(message.message)) {
        RequestPowerCommand(message.message);
    } else if (message.message == WM_ENDSESSION) {
        EndSession(EndSessionMessageOf(message));
    } else if (message.message == WM_HOST_TRAYNOTIFY && message.lParam == TRAY_REFRESH) {
        RefreshTrayIcon();
    } else if (message.message == WM_HOST_RELOAD) {
        Reload();
    } else if (message.message == WM_HOST_QUIT) {
        Quit();
    }
    // The tray icon's clicks and menu reach HostTrayIcon directly.
}

void HandlerWindow::HandleTerminationSignal(int signal_number) {
    // Once the Host is down, or before it runs, there is nothing to stop.
    if (StopMessageLoop_ || !runtime_->ListenerExists()) {
        return;
    }
    // SIGINT quits in either run mode. A signal that maps to no service control or no session end
    // is ignored.
    if (signal_number == SIGINT) {
        Quit();
        return;
    }
    if (RunningAsService()) {
        if (const std::optional<ServiceControl> control =
                ServiceControlOfSignal(signal_number, ServiceManager::FromEnvironment())) {
            HandleServiceControl(*control, HostServiceStatus(), ServiceActions());
        }
        return;
    }
    if (const std::optional<SessionEnd> end = SessionEndOfSignal(signal_number)) {
        EndSession(EndSessionMessageOf(*end));
    }
}

void HandlerWindow::EndSessionOnDisplayLoss() {
    if (StopMessageLoop_) {
        return;
    }
    // Set before EndSession so that RemoveTrayIcon, if the shutdown reaches it, leaves Qt's
    // drawing alone. The class-window listener is closed afterwards.
    display_lost_ = true;
    EndSession(EndSessionMessageOf(SessionEnd::LogOff));
    class_window_.reset();
}

ServiceHostActions HandlerWindow::ServiceActions() {
    // Each action captures this, so the window must outlive the service routine's use of them.
    // run_message_loop drops the loop's exit code.
    return {
        .host_startup = [this] { return runtime_->HostStartup(false); },
        .host_shutdown = [this] { runtime_->HostShutdown(false); },
        .run_message_loop = [this] { RunMessageLoop(); },
        .stop_message_loop = [this] { StopMessageLoop(0); },
    };
}

void HandlerWindow::RequestPowerCommand(uint32_t message) {
    // The command is only recorded here. Posting WM_ENDSESSION to itself sends it down the same
    // end-of-session path as a system shutdown, and a second command that comes before that
    // message is handled replaces the first.
    PowerCommandPending_ = true;
    PendingPowerCommand_ = message;
    Post({WM_ENDSESSION, 0, 0});
}

void HandlerWindow::EndSession(const EndSessionMessage& message) {
    // DecideEndSession chooses from the message, the pending command and the run mode.
    // ApplyEndSession carries out the choice through the three callbacks below.
    const EndSessionDecision decision =
        DecideEndSession(message, {PowerCommandPending_, PendingPowerCommand_, RunningAsService()});
    ApplyEndSession(decision, {
                                  .shut_down_host =
                                      [this] {
                                          if (runtime_->ListenerExists()) {
                                              runtime_->HostShutdown(false);
                                          }
                                      },
                                  .stop_message_loop = [this] { StopMessageLoop(0); },
                                  .execute_power_command_now =
                                      [this] {
                                          // Cleared first so that RunMessageLoop does not run the
                                          // command again after the loop.
                                          PowerCommandPending_ = false;
                                          ExecutePowerCommand(PendingPowerCommand_);
                                      },
                              });
}

void HandlerWindow::RefreshTrayIcon() {
    if (tray_) {
        tray_->Update();
    }
}

void HandlerWindow::Reload() {
    runtime_->HostShutdown(true);
    // This blocks the event loop for the whole pause, and queued messages wait until it ends.
    std::this_thread::sleep_for(kRestartPause);
    const int result = runtime_->HostStartup(true);
    // A failed start shuts down whatever came up, shows the fatal error and stops the loop with
    // the failing code, which RunMessageLoop then returns.
    if (result != 0) {
        runtime_->HostShutdown(false);
        ReportFatalError(HostTextOf(HostText::ProgramInitializationError));
        // A service ends with the failing code as its exit status too.
        if (RunningAsService()) {
            HostServiceStatus().SetLastStatusError(static_cast<uint32_t>(result));
        }
        StopMessageLoop(result);
    }
}

void HandlerWindow::Quit() {
    runtime_->HostShutdown(false);
    if (RunningAsService()) {
        ServiceStatusReporter& status = HostServiceStatus();
        // Stopped is reported with the last recorded error, which a failed Reload may have set.
        status.ReportServiceStatus(ServiceState::Stopped, status.LastStatusError());
    }
    StopMessageLoop(0);
}

}  // namespace qvn::host
