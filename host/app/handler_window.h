// The Host's handler window "QVN_HOST_HandlerWindow": an object of the event
// loop that receives the messages 1025..1032 as queued events, from the
// Host's own threads and, through its class-window socket, from other
// programs. It restarts and stops the Host and turns power commands into a
// full shutdown followed by the command.
//
//   HandlerWindow window(runtime);
//   window.Post({WM_HOST_RELOAD, 0, 0});  // from any thread
#pragma once

#include <QObject>

#include <memory>

#include "common/platform/class_window.h"
#include "host/app/host_runtime.h"
#include "host/connection/host_window_messages.h"

namespace qvn::host {

class HandlerWindow final : public QObject {
  public:
    HandlerWindow() = default;
    ~HandlerWindow() override;

    // The Host the window starts and stops; set before the first message.
    void SetRuntime(HostRuntime* runtime) { runtime_ = runtime; }

    // Queues a message for the event loop's thread; safe from any thread.
    void Post(const WindowMessage& message);
    // Starts listening on the class-window socket unless it already does;
    // 0 or an errno. A restart reuses the listening window.
    int Create();

    bool PowerCommandPending() const { return PowerCommandPending_; }
    uint32_t PendingPowerCommand() const { return PendingPowerCommand_; }

  protected:
    bool event(QEvent* event) override;

  private:
    void HostWindowProc(const WindowMessage& message);
    void RequestPowerCommand(uint32_t message);
    void EndSession(const WindowMessage& message);
    void Reload();
    void Quit();
    // Ends the event loop: the entry point then finishes the shutdown and
    // carries out a pending power command.
    void StopMessageLoop(int exit_code);

    HostRuntime* runtime_ = nullptr;
    std::unique_ptr<platform::ClassWindowListener> class_window_;
    bool PowerCommandPending_ = false;
    uint32_t PendingPowerCommand_ = 0;
};

}  // namespace qvn::host
