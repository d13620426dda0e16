// The Host's service glue: termination signals turned into events the
// message loop reads, the control handler that stops the service, and the
// service main routine. The control handler runs on the message-loop thread,
// so HostShutdown always has one owner and never runs in a signal handler.
//
//   TerminationSignals signals;  // first thing in main, before any thread starts
//   int exit_code = RunServiceMain(HostServiceStatus(), signals, host_actions);
#pragma once

#include <signal.h>

#include <functional>
#include <optional>

#include "common/platform/unique_descriptor.h"
#include "host/service/service_status.h"
#include "host/service/service_unit.h"

namespace qvn::host {

// SIGTERM, SIGHUP and SIGINT as a readable descriptor instead of asynchronous
// handlers.
class TerminationSignals {
  public:
    // Blocks the signals in the calling thread and opens a signalfd for them.
    // Threads inherit the mask of their creator: construct this before any
    // other thread exists, so no thread takes the signals the old way.
    TerminationSignals();
    // Restores the mask: a signal still waiting then takes its default action.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // 0 when the descriptor is open, else the errno of the failure.
    int error() const { return error_; }

    // Readable while a signal waits; the event loop watches it.
    int descriptor() const { return descriptor_.get(); }

    // The next waiting signal's number; nothing when none waits.
    std::optional<int> TakeSignal();

  private:
    platform::UniqueDescriptor descriptor_;
    int error_ = 0;
    bool mask_changed_ = false;
    sigset_t previous_mask_{};
};

// A process exit status holds 8 bits: a larger code (1056, 10048, ...) would
// arrive cut, possibly as 0, so it becomes 1. systemd still gets the whole
// code as EXIT_STATUS.
int ProcessExitCode(uint32_t code);

enum class ServiceControl { Stop, Shutdown };

// True when `systemctl is-system-running` answers "stopping" within a few
// seconds (a hung systemctl counts as no).
bool SystemIsStopping(const ServiceManager& manager);

// SIGTERM is the shutdown control while the system goes down, else the stop
// control; other signals are none (a service outlives log-offs; SIGINT is
// the program's own quit).
std::optional<ServiceControl> ServiceControlOfSignal(int signal_number,
                                                     const ServiceManager& manager);

// What the service glue asks of the Host program.
struct ServiceHostActions {
    std::function<int()> host_startup;        // HostStartup(false): 0 or the failing code
    std::function<void()> host_shutdown;      // HostShutdown(false)
    std::function<void()> run_message_loop;   // returns once StopMessageLoop is set
    std::function<void()> stop_message_loop;  // sets StopMessageLoop
};

// The control handler, called on the message-loop thread. Shutdown logs "The
// computer was switched off or shutdown or restarted" and, without a last
// status error, "QVN-Host was closed by system"; Stop logs "QVN-Host service
// was stopped by user" without a last status error. Then the Host is shut
// down, the state becomes stopped, the loop is told to end, and the state is
// reported again.
void HandleServiceControl(ServiceControl control, ServiceStatusReporter& status,
                          const ServiceHostActions& host);

// The service main routine: reports start pending, starts the Host, reports
// running, runs the message loop, reports stopped. Returns the process's exit
// code: 0, or the failing start-up code or status error, 1 for a code past 255
// (systemd gets the whole code as EXIT_STATUS). The fatal pop-up "Unable to
// start service. Error code:" with marker "a", "b" or "c" tells which step failed.
int RunServiceMain(ServiceStatusReporter& status, const TerminationSignals& termination_signals,
                   const ServiceHostActions& host);

}  // namespace qvn::host
