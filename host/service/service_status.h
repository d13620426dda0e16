// Status reports of the Host service to systemd (sd_notify), and the last
// status error: the code of the last report that failed, 0 while none.
//
//   ServiceStatusReporter& status = HostServiceStatus();
//   status.ReportServiceStatus(ServiceState::StartPending, 0, 8000);
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace qvn::host {

enum class ServiceState { StartPending, Running, Stopped };

inline constexpr uint32_t kStartPendingWaitHintMs = 8000;

// The notification text: StartPending "STATUS=..." and
// "EXTEND_TIMEOUT_USEC=<wait hint in µs>" (left out for a hint of 0);
// Running "READY=1"; Stopped "STOPPING=1" with "EXIT_STATUS=<code>" when the
// code is not 0. Each carries a STATUS= line so `systemctl status` shows the
// state. Lines are joined by "\n".
std::string ServiceStatusText(ServiceState state, uint32_t exit_code, uint32_t wait_hint_ms);

// Reports to the socket named by NOTIFY_SOCKET. Any thread may report; the
// guard keeps state and last error together.
class ServiceStatusReporter {
  public:
    // Sends the report; on failure stores its errno (ENOTCONN when there is no
    // notification socket) as the last status error and returns false.
    bool ReportServiceStatus(ServiceState state, uint32_t exit_code = 0, uint32_t wait_hint_ms = 0);

    // Reports the state last reported (or set) again, with the last status error.
    bool ReportCurrentState();

    void SetCurrentState(ServiceState state);
    ServiceState CurrentState() const;

    uint32_t LastStatusError() const;
    void SetLastStatusError(uint32_t code);

  private:
    mutable std::mutex guard_;
    ServiceState current_state_ = ServiceState::StartPending;
    uint32_t last_status_error_ = 0;
};

// The reporter of this process.
ServiceStatusReporter& HostServiceStatus();

}  // namespace qvn::host
