#include "host/app/host_runtime.h"

#include <sys/socket.h>

#include <cerrno>
#include <string>

#include "common/platform/class_window.h"
#include "host/messages/event_log.h"
#include "host/messages/fatal_error.h"

namespace qvn::host {
namespace {

constexpr std::string_view kInstanceMutexName = "QVNHost_Instance_Mutex";
constexpr uint32_t WM_CLOSE = 0x0010;

// The configuration tool's dialog classes, in the order they are closed.
constexpr std::string_view kToolWindowClasses[] = {
    "TMessageQVN_Host_Frm",       "TAboutQVN_Host_Frm",         "TCurrentConnectionsQVN_Host_Frm",
    "TLoginQVN_Host_frm",         "TEnterPasswordQVN_Host_frm", "TIPFilterQVN_Host_Frm",
    "TApplySettingsQVN_Host_Frm", "TDirSelectQVN_Host_Frm",     "TPropertiesQVN_Host_Frm",
};

std::string WithCode(HostText detail, int code) {
    return std::string(HostTextOf(HostText::ProgramInitializationError)) +
           std::string(HostTextOf(detail)) + std::to_string(code) + ")";
}

}  // namespace

void CloseToolWindows() {
    for (const std::string_view window_class : kToolWindowClasses) {
        platform::PostMessageToClass(window_class, WM_CLOSE, 0, 0);
    }
}

HostRuntime::HostRuntime(int argc, const char* const* argv, ScreenDevices& devices,
                         HandlerWindowPoster post_to_handler_window,
                         WindowCreator create_handler_window)
    : argc_(argc),
      argv_(argv),
      devices_(devices),
      post_to_handler_window_(std::move(post_to_handler_window)),
      create_handler_window_(std::move(create_handler_window)) {}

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
        WriteLogLine(HostTextOf(HostText::StartedAsApplication));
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
        RunningAsService, devices_, post_to_handler_window_});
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
    if (const int error = create_handler_window_(); error != 0) {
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
    CloseToolWindows();
    if (!forRestart) {
        WriteLogLine(HostTextOf(HostText::ClosedBySystem));
    }
}

}  // namespace qvn::host
