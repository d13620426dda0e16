// The Host's start-up and shutdown (HostStartup / HostShutdown): settings,
// the single-instance guard, the listening socket, the handler window and
// the listener with its connections. A restart is a shutdown for restart
// followed by a start-up that reads the settings again.
//
//   HostRuntime runtime(argc, argv, devices, post, create_window);
//   if (runtime.HostStartup(false) != 0) { runtime.HostShutdown(false); return 1; }
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "common/platform/named_mutex.h"
#include "common/platform/unique_descriptor.h"
#include "host/connection/connection_environment.h"
#include "host/connection/connection_list.h"
#include "host/connection/server_handler.h"

namespace qvn::host {

// The result of ERROR_SERVICE_ALREADY_RUNNING: another Host holds the
// instance mutex.
inline constexpr int kAlreadyRunningCode = 1056;

class HostRuntime {
  public:
    // Makes the handler window if it does not exist yet; 0 or an errno.
    using WindowCreator = std::function<int()>;

    HostRuntime(int argc, const char* const* argv, ScreenDevices& devices,
                HandlerWindowPoster post_to_handler_window, WindowCreator create_handler_window);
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

    bool RunningAsService = false;

  private:
    int FailStep(std::string_view detail, int code);

    const int argc_;
    const char* const* argv_;
    ScreenDevices& devices_;
    HandlerWindowPoster post_to_handler_window_;
    WindowCreator create_handler_window_;

    std::optional<platform::NamedMutex> instance_mutex_;
    std::optional<IPFilterList> ip_filters_;
    std::unique_ptr<ConnectionEnvironment> environment_;
    std::unique_ptr<ConnectionList> connections_;
    platform::UniqueDescriptor listen_socket_;
    std::unique_ptr<TServerHandler_Thrd> listener_;
};

// Asks the configuration tool's dialogs, wherever they are open, to close.
void CloseToolWindows();

}  // namespace qvn::host
