/*
 * Builds sd_notify texts for the three service states and sends them to systemd through one
 * process-wide reporter. A mutex keeps the current state and the last failed report's errno
 * together, because reports may come from any thread.
 */
#include "host/service/service_status.h"

#include <errno.h>
#include <systemd/sd-daemon.h>

namespace qvn::host {
namespace {

constexpr uint32_t kMicrosecondsPerMillisecond = 1000;

std::string StatusLine(ServiceState state) {
    switch (state) {
        case ServiceState::StartPending:
            return "STATUS=QVN-Host is starting";
        case ServiceState::Running:
            return "STATUS=QVN-Host is running";
        case ServiceState::Stopped:
            return "STATUS=QVN-Host is stopping";
    }
    // Reached only for a value outside the enum; it gives an empty status line.
    return {};
}

}  // namespace

std::string ServiceStatusText(ServiceState state, uint32_t exit_code, uint32_t wait_hint_ms) {
    std::string text;
    switch (state) {
        case ServiceState::StartPending:
            text = StatusLine(state);
            if (wait_hint_ms != 0) {
                text += "\nEXTEND_TIMEOUT_USEC=" +
                        std::to_string(uint64_t{wait_hint_ms} * kMicrosecondsPerMillisecond);
            }
            return text;
        case ServiceState::Running:
            return "READY=1\n" + StatusLine(state);
        case ServiceState::Stopped:
            text = "STOPPING=1\n" + StatusLine(state);
            if (exit_code != 0) {
                text += "\nEXIT_STATUS=" + std::to_string(exit_code);
            }
            return text;
    }
    return text;
}

bool ServiceStatusReporter::ReportServiceStatus(ServiceState state, uint32_t exit_code,
                                                uint32_t wait_hint_ms) {
    const std::string text = ServiceStatusText(state, exit_code, wait_hint_ms);
    // The text is built before locking, but the send happens under the lock, so reports from
    // different threads reach systemd in the order their state was set.
    const std::lock_guard<std::mutex> lock(guard_);
    // The state is stored even when the send fails, so ReportCurrentState repeats what was last
    // attempted.
    current_state_ = state;
    const int sent = sd_notify(0, text.c_str());
    if (sent > 0) {
        return true;
    }
    // sd_notify returns a negative errno on failure and 0 when NOTIFY_SOCKET is unset; the 0 case
    // is recorded as ENOTCONN.
    last_status_error_ = sent < 0 ? static_cast<uint32_t>(-sent) : ENOTCONN;
    return false;
}

bool ServiceStatusReporter::ReportCurrentState() {
    ServiceState state;
    uint32_t code;
    {
        // The copy is taken in its own scope, because ReportServiceStatus locks the same
        // non-recursive mutex and would deadlock if the lock were still held.
        const std::lock_guard<std::mutex> lock(guard_);
        state = current_state_;
        code = last_status_error_;
    }
    return ReportServiceStatus(state, code);
}

void ServiceStatusReporter::SetCurrentState(ServiceState state) {
    const std::lock_guard<std::mutex> lock(guard_);
    current_state_ = state;
}

ServiceState ServiceStatusReporter::CurrentState() const {
    const std::lock_guard<std::mutex> lock(guard_);
    return current_state_;
}

uint32_t ServiceStatusReporter::LastStatusError() const {
    const std::lock_guard<std::mutex> lock(guard_);
    return last_status_error_;
}

void ServiceStatusReporter::SetLastStatusError(uint32_t code) {
    const std::lock_guard<std::mutex> lock(guard_);
    last_status_error_ = code;
}

ServiceStatusReporter& HostServiceStatus() {
    // A function-local static, so it is created once on first use, and that creation is
    // thread-safe in C++11 and later.
    static ServiceStatusReporter reporter;
    return reporter;
}

}  // namespace qvn::host
