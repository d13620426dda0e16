/*
 * Brings the Host up and down around one runtime object. HostStartup reads the settings (refusing
 * to start when they cannot be read), logs the start, builds the IP filters and takes the instance
 * mutex on a first start only. It then creates the connection environment, connection list,
 * listening socket, handler window and listener thread in that order, and each failure returns
 * through FailStep. HostShutdown undoes these with the listener first, because the listener thread
 * holds references to the connection list, socket and environment. The lockout and instance mutex
 * outlive restarts.
 */
#include "host/app/host_runtime.h"

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "common/platform/folders.h"
#include "host/messages/event_log.h"
#include "host/messages/fatal_error.h"
#include "host/service/run_mode.h"
#include "host/service/service_status.h"
#include "host/tray/config_tool.h"

namespace qvn::host {
namespace {

constexpr std::string_view kInstanceMutexName = "QVNHost_Instance_Mutex";

// Appends the code and a closing parenthesis to the two texts, so code 12 makes the message end in
// "12)".
std::string WithCode(HostText detail, int code) {
    return std::string(HostTextOf(HostText::ProgramInitializationError)) +
           std::string(HostTextOf(detail)) + std::to_string(code) + ")";
}

// An application always logs its close; a service only after a failed
// status report, since otherwise its control handler has logged why it stops.
bool LogsClose() {
    return !RunningAsService() || HostServiceStatus().LastStatusError() != 0;
}

// The user name of a file's owner, or its number when it has none.
std::string OwnerName(const std::string& path) {
    // Any stat failure, such as a missing path, yields "?" instead of a name.
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return "?";
    }
    passwd entry{};
    passwd* found = nullptr;
    // If getpwuid_r fails, for example because the entry does not fit in 1024 bytes, or finds no
    // user, the numeric uid such as "1001" is returned.
    std::array<char, 1024> buffer{};
    if (getpwuid_r(status.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr) {
        return found->pw_name;
    }
    return std::to_string(status.st_uid);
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
    // The listener was built on *connections_, so it must stop before the list it walks is
    // destroyed.
    listener_.reset();
    connections_.reset();
}

int HostRuntime::FailStep(std::string_view detail, int code) {
    // Returns the code so each step in HostStartup can fail with a single return.
    ReportFatalError(detail, code);
    return code;
}

int HostRuntime::TakeInstanceMutex() {
    platform::NamedMutexResult mutex = platform::NamedMutex::Create(kInstanceMutexName);
    if (mutex.mutex) {
        // Kept for the object's lifetime; HostShutdown leaves it held, so a restart needs no
        // second take.
        instance_mutex_ = std::move(mutex.mutex);
        return 0;
    }
    // Another user's folder or lock is no Host of ours: say whose it is.
    if (!mutex.already_exists) {
        const std::string folder = platform::RuntimeFolder().path;
        return FailStep(FormatHostText(HostText::RuntimeFolderRefused,
                                       {folder, OwnerName(folder), strerror(mutex.error)}),
                        mutex.error);
    }
    // The lock exists, so another Host holds it; its owner decides whether the refusal is shown.
    const std::string lock = platform::NamedMutexPath(kInstanceMutexName);
    struct stat status {};
    if (stat(lock.c_str(), &status) == 0 && status.st_uid != geteuid()) {
        return FailStep(
            FormatHostText(HostText::InstanceLockOfAnotherUser, {lock, OwnerName(lock)}),
            kAlreadyRunningCode);
    }
    // Same user's Host already runs: this second instance ends without a message.
    return kAlreadyRunningCode;
}

int HostRuntime::HostStartup(bool restart) {
    TRegistrySettings& settings = HostSettings();
    const SettingsReadReport report =
        ReadRegistrySettingsReport(HostSettingsRoot(argc_, argv_), settings);
    if (report.error != 0) {
        // Defaults in place of settings that exist would open the Host.
        return FailStep(FormatHostText(HostText::SettingsUnreadable,
                                       {report.hive_path, strerror(report.error)}),
                        report.error);
    }
    if (report.corrupted) {
        WriteLogLine(HostTextOf(HostText::SettingsCorrupted));
    }
    for (const platform::DamagedLine& line : report.damaged_lines) {
        WriteLogLine(FormatHostText(HostText::SettingsLineSkipped,
                                    {std::to_string(line.number), line.name}));
    }
    // A first start begins with an empty line to separate runs in the log, while a restart logs
    // only the reason.
    if (!restart) {
        WriteLogLine("");
        WriteLogLine(HostTextOf(FirstLogLine(RunningAsService())));
    } else {
        WriteLogLine(HostTextOf(HostText::RestartedByUser));
    }
    ip_filters_ = BuildIPFilterList(settings);
    if (!restart) {
        // On restart the mutex is still held from the first start, so taking it again would report
        // an already-running Host.
        if (const int code = TakeInstanceMutex(); code != 0) {
            return code;
        }
    }
    // The lockout is passed by address, so failed-authentication counts carry over into the new
    // environment after a reload.
    environment_.reset(new ConnectionEnvironment{
        settings, ip_filters_, protocol::HostTimeouts(settings.ResetConnections_kind),
        RunningAsService(), devices_, post_to_handler_window_, kAuthenticationTimeLimitMs,
        &lockout_});
    connections_ = std::make_unique<ConnectionList>();
    if (!connections_->Valid()) {
        // errno is saved at once because FailStep's logging could overwrite it.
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
    // Until Start succeeds the listener stays local, so on failure it is destroyed here and
    // ListenerExists stays false.
    if (!listener->Start()) {
        return FailStep(WithCode(HostText::CreateServerThreadError, EAGAIN), EAGAIN);
    }
    listener_ = std::move(listener);
    devices_.Prepare();
    return 0;
}

void HostRuntime::HostShutdown(bool forRestart) {
    listener_.reset();
    connections_.reset();
    if (listen_socket_.valid()) {
        // The socket is shut down before it is closed.
        shutdown(listen_socket_.get(), SHUT_RDWR);
        listen_socket_.Reset();
    }
    environment_.reset();
    ip_filters_.reset();
    window_steps_.remove_tray_icon();
    CloseToolWindows();
    // A shutdown for restart writes nothing, since the restart logs its own line.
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
