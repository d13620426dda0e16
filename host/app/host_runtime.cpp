#include "host/app/host_runtime.h"

#include <sys/socket.h>

#include <cerrno>
#include <string>

#include "host/messages/event_log.h"
#include "host/messages/fatal_error.h"
#include "host/service/run_mode.h"
#include "host/service/service_status.h"
#include "host/tray/config_tool.h"

namespace qvn::host {
namespace {

constexpr std::string_view kInstanceMutexName = "QVNHost_Instance_Mutex";

std::string WithCode(HostText detail, int code) {
    return std::string(HostTextOf(HostText::ProgramInitializationError)) +
           std::string(HostTextOf(detail)) + std::to_string(code) + ")";
}

// An application always logs its close; a service only after a failed
// status report, since otherwise its control handler has logged why it stops.
bool LogsClose() {
    return !RunningAsService() || HostServiceStatus().LastStatusError() != 0;
}

}  // namespace

HostRuntime::HostRuntime(int argc, const char* const* argv, ScreenDevices& devices,
                         HandlerWindowPoster post_to_handler_window,
                         HandlerWindowSteps window_steps)
    : argc_(argc),
      argv_(argv),
      devices_(devices),
      post_to_handler_window_(std::move(post_to_handler_window)),
      window_steps_(std::move(window_steps)) {}

HostRuntime::~HostRuntime() {
    listener_.reset();
    connections_.reset();
}

int HostRuntime::FailStep(std::string_view detail, int code) {
    ReportFatalError(detail, code);
    return code;
}

int HostRuntime::HostStartup(bool restart) {
    TRegistrySettings& settings = HostSettings();
    if (ReadRegistrySettings(HostSettingsRoot(argc_, argv_), settings)) {
        WriteLogLine(HostTextOf(HostText::SettingsCorrupted));
    }
    if (!restart) {
        WriteLogLine("");
        WriteLogLine(HostTextOf(FirstLogLine(RunningAsService())));
    } else {
        WriteLogLine(HostTextOf(HostText::RestartedByUser));
    }
    ip_filters_ = BuildIPFilterList(settings);
    if (!restart) {
        platform::NamedMutexResult mutex = platform::NamedMutex::Create(kInstanceMutexName);
        if (!mutex.mutex) {
            return kAlreadyRunningCode;
        }
        instance_mutex_ = std::move(mutex.mutex);
    }
    environment_.reset(new ConnectionEnvironment{
        settings, ip_filters_, protocol::HostTimeouts(settings.ResetConnections_kind),
        RunningAsService(), devices_, post_to_handler_window_});
    connections_ = std::make_unique<ConnectionList>();
    if (!connections_->Valid()) {
        const int error = errno;
        return FailStep(WithCode(HostText::CreateObjectsError, error), error);
    }
    ListenSocketResult listening = OpenListenSocket(settings.TCPPortNumber);
    if (listening.failed_step) {
        return FailStep(HostTextOf(*listening.failed_step), listening.winsock_error);
    }
    listen_socket_ = std::move(listening.socket);
    if (const int error = window_steps_.create(); error != 0) {
        return FailStep(WithCode(HostText::CreateWindowError, error), error);
    }
    auto listener =
        std::make_unique<TServerHandler_Thrd>(listen_socket_.get(), *environment_, *connections_);
    if (!listener->Start()) {
        return FailStep(WithCode(HostText::CreateServerThreadError, EAGAIN), EAGAIN);
    }
    listener_ = std::move(listener);
    return 0;
}

void HostRuntime::HostShutdown(bool forRestart) {
    listener_.reset();
    connections_.reset();
    if (listen_socket_.valid()) {
        shutdown(listen_socket_.get(), SHUT_RDWR);
        listen_socket_.Reset();
    }
    environment_.reset();
    ip_filters_.reset();
    window_steps_.remove_tray_icon();
    CloseToolWindows();
    if (!forRestart && LogsClose()) {
        WriteLogLine(HostTextOf(HostText::ClosedBySystem));
    }
}

size_t HostRuntime::ConnectionCount() const {
    return connections_ ? connections_->Count() : 0;
}

std::vector<ConnectionSnapshotEntry> HostRuntime::ConnectionSnapshot() const {
    return connections_ ? connections_->Snapshot() : std::vector<ConnectionSnapshotEntry>{};
}

}  // namespace qvn::host
