// The Host's start-up and shutdown (HostStartup / HostShutdown): settings,
// the single-instance guard, the listening socket, the handler window and
// the listener with its connections. A restart is a shutdown for restart
// followed by a start-up that reads the settings again.
//
//   HostRuntime runtime(argc, argv, devices, post, {create_window, remove_tray_icon});
//   if (runtime.HostStartup(false) != 0) { runtime.HostShutdown(false); return 1; }
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/platform/named_mutex.h"
#include "common/platform/unique_descriptor.h"
#include "host/connection/connection_environment.h"
#include "host/connection/connection_list.h"
#include "host/connection/server_handler.h"

namespace qvn::host {

// The result of ERROR_SERVICE_ALREADY_RUNNING: another Host holds the
// instance mutex.
inline constexpr int kAlreadyRunningCode = 1056;

// What start-up and shutdown ask of the handler window and its tray icon.
struct HandlerWindowSteps {
    // Makes the window if it does not exist yet and, unless the settings
    // hide it, the tray icon; 0 or an errno.
    std::function<int()> create;
    std::function<void()> remove_tray_icon;
};

class HostRuntime {
  public:
    HostRuntime(int argc, const char* const* argv, ScreenDevices& devices,
                HandlerWindowPoster post_to_handler_window, HandlerWindowSteps window_steps);
    ~HostRuntime();
    HostRuntime(const HostRuntime&) = delete;
    HostRuntime& operator=(const HostRuntime&) = delete;

    // 0 when the Host runs; otherwise the code of the failed step, which
    // has been logged and shown (only the second instance is silent).
    int HostStartup(bool restart);
    // Stops the listener and every connection and closes the listening
    // socket. The instance mutex stays held until the process ends.
    void HostShutdown(bool forRestart);

    bool ListenerExists() const { return listener_ != nullptr; }

    // Entries of ConnectionList now (0 while the Host is shut down), read
    // without the lock.
    size_t ConnectionCount() const;
    // The connections for the snapshot file, copied under ConnectionListLock.
    std::vector<ConnectionSnapshotEntry> ConnectionSnapshot() const;

  private:
    int FailStep(std::string_view detail, int code);
    // 0, or the code of a start that must end: another instance runs, or the
    // runtime folder or its lock belongs to someone else.
    int TakeInstanceMutex();

    const int argc_;
    const char* const* argv_;
    ScreenDevices& devices_;
    HandlerWindowPoster post_to_handler_window_;
    HandlerWindowSteps window_steps_;

    std::optional<platform::NamedMutex> instance_mutex_;
    // Kept across restarts: a reload must not forgive a guesser.
    AuthenticationLockout lockout_;
    std::optional<IPFilterList> ip_filters_;
    std::unique_ptr<ConnectionEnvironment> environment_;
    std::unique_ptr<ConnectionList> connections_;
    platform::UniqueDescriptor listen_socket_;
    std::unique_ptr<TServerHandler_Thrd> listener_;
};

}  // namespace qvn::host
