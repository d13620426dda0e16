// The Host's handler window "QVN_HOST_HandlerWindow": an object of the event
// loop that receives the messages 1025..1032 as queued events, from the
// Host's own threads and, through its class-window socket, from other
// programs. It owns the tray icon, restarts and stops the Host, takes the
// termination signals on the loop's thread (the service's control handler,
// an application's end of session) and turns power commands into a full
// shutdown followed by the command.
//
//   HandlerWindow window;  window.SetRuntime(&runtime);
//   window.Post({WM_HOST_RELOAD, 0, 0});  // from any thread
#pragma once

#include <QObject>

#include <memory>

#include "common/platform/class_window.h"
#include "host/app/host_runtime.h"
#include "host/connection/host_window_messages.h"
#include "host/service/service_control.h"
#include "host/service/session_end.h"
#include "host/tray/host_tray_icon.h"

namespace qvn::host {

class HandlerWindow final : public QObject {
  public:
    HandlerWindow() = default;
    ~HandlerWindow() override;

    // The Host the window starts and stops; set before the first message.
    void SetRuntime(HostRuntime* runtime) { runtime_ = runtime; }

    // Queues a message for the event loop's thread; safe from any thread.
    void Post(const WindowMessage& message);
    // Starts listening on the class-window socket unless it already does
    // (a restart reuses it) and, when HostTrayIcon::ShouldShow, shows the
    // tray icon; 0 or an errno.
    int Create();
    // Takes the tray icon away with its menu and timer; a restart makes them
    // again.
    void RemoveTrayIcon();

    // The message loop: runs until StopMessageLoop, then shuts the Host down
    // if that has not happened and carries out a pending power command.
    // Returns the code the loop was stopped with.
    int RunMessageLoop();
    // Ends the loop; nothing reaching the window afterwards is handled.
    void StopMessageLoop(int exit_code);

    // A signal taken from TerminationSignals, on the loop's thread: SIGINT
    // stops the Host; as a service SIGTERM is the stop or shutdown control;
    // as an application SIGTERM ends the session as a shutdown, SIGHUP as a
    // log-off. While the Host does not run, any of them ends the wait for
    // open pop-ups.
    void HandleTerminationSignal(int signal_number);
    // The X display is gone: for an application the log-off, handled at once.
    void EndSessionOnDisplayLoss();

    // The service main routine's view of this Host.
    ServiceHostActions ServiceActions();

    bool PowerCommandPending() const { return PowerCommandPending_; }
    uint32_t PendingPowerCommand() const { return PendingPowerCommand_; }

  protected:
    bool event(QEvent* event) override;

  private:
    void HostWindowProc(const WindowMessage& message);
    void RequestPowerCommand(uint32_t message);
    void EndSession(const EndSessionMessage& message);
    void RefreshTrayIcon();
    void Reload();
    void Quit();

    HostRuntime* runtime_ = nullptr;
    std::unique_ptr<platform::ClassWindowListener> class_window_;
    std::unique_ptr<HostTrayIcon> tray_;
    bool PowerCommandPending_ = false;
    uint32_t PendingPowerCommand_ = 0;
    bool StopMessageLoop_ = false;
    bool display_lost_ = false;
};

}  // namespace qvn::host
