/*
 * Connects the Host to systemd as a service. A signalfd-backed TerminationSignals turns SIGTERM,
 * SIGHUP and SIGINT into readable events. ServiceControlOfSignal maps a taken SIGTERM to a stop or
 * shutdown control by asking systemctl for the system state. RunServiceMain steps through start
 * pending, Host start-up, running and the message loop, and sends its reports through a
 * ServiceStatusReporter. HandleServiceControl, run from inside that loop, logs the stop, shuts the
 * Host down, ends the loop and reports stopped. The last status error is shared through the
 * reporter and becomes the EXIT_STATUS of the stopped reports.
 */
#include "host/service/service_control.h"

#include <errno.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "host/messages/event_log.h"
#include "host/messages/fatal_error.h"
#include "host/messages/lingvo_lib.h"
#include "host/service/child_process.h"
#include "host/service/run_mode.h"

namespace qvn::host {
namespace {

// Bounds the one systemctl call made per SIGTERM, so a hung systemctl cannot hold up the stop.
constexpr auto kSystemStateTimeLimit = std::chrono::seconds(5);

sigset_t TerminationSignalSet() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    sigaddset(&signals, SIGINT);
    return signals;
}

void LogHostText(HostText text) {
    WriteLogLine(HostTextOf(text));
}

// Reports a failed service step: "Unable to start service. Error code:" with
// the step's marker and the code.
void ReportServiceStartFailure(char marker, uint32_t code) {
    // The marker goes straight after the text and before the number, so marker 'b' with code 2
    // ends the message in "Error code:b2".
    ReportFatalError(std::string(HostTextOf(HostText::UnableToStartService)) + marker +
                     std::to_string(code));
}

// Every failure after the start-pending attempt ends here, so systemd gets a stopped report that
// carries the code before the process exits.
int StopWithCode(ServiceStatusReporter& status, uint32_t code) {
    status.ReportServiceStatus(ServiceState::Stopped, code);
    return ProcessExitCode(code);
}

}  // namespace

int ProcessExitCode(uint32_t code) {
    constexpr uint32_t kLargestExitStatus = 255;
    // Codes up to 255 pass unchanged, so 255 stays 255, while 256 and 1056 both become 1.
    return code <= kLargestExitStatus ? static_cast<int>(code) : 1;
}

TerminationSignals::TerminationSignals() {
    const sigset_t signals = TerminationSignalSet();
    if (const int error = pthread_sigmask(SIG_BLOCK, &signals, &previous_mask_); error != 0) {
        error_ = error;
        return;
    }
    // The signals must already be blocked here, or the kernel would deliver them to their default
    // action instead of queuing them on the descriptor.
    descriptor_.Reset(signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC));
    if (!descriptor_.valid()) {
        // Blocked signals nobody reads would make the process deaf to them.
        error_ = errno;
        pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
        return;
    }
    // Set only once both steps succeed, so the destructor restores the mask only when it was
    // changed and kept.
    mask_changed_ = true;
}

TerminationSignals::~TerminationSignals() {
    // The descriptor is closed before unblocking, so any signal still pending takes its default
    // action from the restored mask.
    descriptor_.Reset();
    if (mask_changed_) {
        pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
    }
}

std::optional<int> TerminationSignals::TakeSignal() {
    signalfd_siginfo information{};
    while (descriptor_.valid()) {
        // The descriptor is non-blocking, so with no signal queued the read fails with EAGAIN and
        // the method returns nothing instead of waiting.
        const ssize_t got = read(descriptor_.get(), &information, sizeof information);
        if (got == static_cast<ssize_t>(sizeof information)) {
            return static_cast<int>(information.ssi_signo);
        }
        // A read interrupted by another signal is retried; any other failure, or a short read,
        // ends with nothing.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        break;
    }
    return std::nullopt;
}

bool SystemIsStopping(const ServiceManager& manager) {
    const ProgramRun run =
        RunProgram({manager.systemctl, "is-system-running"},
                   {.capture_output = true, .time_limit = kSystemStateTimeLimit});
    // Trailing spaces, CR and LF are cut: "stopping\n" has its last kept character at index 7, so
    // substr(0, 8) is "stopping". An all-blank answer gives npos + 1 == 0 and compares as empty. A
    // failed start or a timeout counts as not stopping.
    return run.start_error == 0 && !run.timed_out &&
           run.output.substr(0, run.output.find_last_not_of(" \r\n") + 1) == "stopping";
}

std::optional<ServiceControl> ServiceControlOfSignal(int signal_number,
                                                     const ServiceManager& manager) {
    // systemctl is run only for SIGTERM; SIGHUP and SIGINT return before it.
    if (signal_number != SIGTERM) {
        return std::nullopt;
    }
    return SystemIsStopping(manager) ? ServiceControl::Shutdown : ServiceControl::Stop;
}

void HandleServiceControl(ServiceControl control, ServiceStatusReporter& status,
                          const ServiceHostActions& host) {
    // Sampled before the Host is shut down, so only a report that failed earlier suppresses the
    // closing log lines.
    const bool no_status_error = status.LastStatusError() == 0;
    if (control == ServiceControl::Shutdown) {
        LogHostText(HostText::ComputerSwitchedOff);
        if (no_status_error) {
            LogHostText(HostText::ClosedBySystem);
        }
    } else if (no_status_error) {
        LogHostText(HostText::ServiceStoppedByUser);
    }
    // Shutdown comes first, then the state is set to stopped, then the loop is told to end.
    // ReportCurrentState sends the stopped state with the last status error as EXIT_STATUS, and
    // RunServiceMain sends stopped once more after the loop returns.
    host.host_shutdown();
    status.SetCurrentState(ServiceState::Stopped);
    host.stop_message_loop();
    status.ReportCurrentState();
}

int RunServiceMain(ServiceStatusReporter& status, const TerminationSignals& termination_signals,
                   const ServiceHostActions& host) {
    // Without the signal descriptor systemd could not stop the service cleanly.
    if (termination_signals.error() != 0) {
        // This path returns before any status report, so systemd gets no stopped report and the
        // exit code is the errno cut to 8 bits.
        ReportServiceStartFailure('a', static_cast<uint32_t>(termination_signals.error()));
        return ProcessExitCode(static_cast<uint32_t>(termination_signals.error()));
    }
    if (!status.ReportServiceStatus(ServiceState::StartPending, 0, kStartPendingWaitHintMs)) {
        const uint32_t code = status.LastStatusError();
        ReportServiceStartFailure('b', code);
        return StopWithCode(status, code);
    }
    // Set only after start pending has reached systemd; a failed first report leaves the process
    // marked as not running as a service.
    SetRunningAsService(true);
    if (const int result = host.host_startup(); result != 0) {
        // Stored as the last status error so any later stopped report carries the start-up code as
        // EXIT_STATUS.
        status.SetLastStatusError(static_cast<uint32_t>(result));
        host.host_shutdown();
        return StopWithCode(status, static_cast<uint32_t>(result));
    }
    if (!status.ReportServiceStatus(ServiceState::Running)) {
        const uint32_t code = status.LastStatusError();
        ReportServiceStartFailure('c', code);
        host.host_shutdown();
        return StopWithCode(status, code);
    }
    host.run_message_loop();
    // The normal end: the loop has returned, and a status error recorded while it ran becomes both
    // EXIT_STATUS and the exit code, or 0 when there is none.
    status.ReportServiceStatus(ServiceState::Stopped, status.LastStatusError());
    return ProcessExitCode(status.LastStatusError());
}

}  // namespace qvn::host
