/*
 * Tracks silence on one connection end and decides when to send Pings and when to close. Poll
 * compares the time since the last received bytes, or since the last Ping, with the configured
 * durations and advances a probe count. BytesReceived resets both, and NextDeadline tells a reader
 * how long it may wait before Poll next matters.
 */
#include "common/protocol/keep_alive.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace qvn::protocol {
namespace {

constexpr ConnectionTimeouts kNeverTimeouts = {kNeverTimeoutMs, kNeverTimeoutMs};

// Durations of settings 0 (fast networks) and 1 (slow networks); every other
// setting value never closes a silent connection.
constexpr std::array<ConnectionTimeouts, 2> kHostTimeouts = {{{5000, 5000}, {30000, 20000}}};
constexpr std::array<ConnectionTimeouts, 2> kConsoleTimeouts = {{{15000, 5000}, {30000, 20000}}};

// Probes sent before the connection is given up.
constexpr int kProbesBeforeClose = 3;

}  // namespace

bool ConnectionTimeouts::Never() const {
    return IdleBeforeProbeMs >= kNeverTimeoutMs;
}

std::optional<int64_t> ConnectionTimeouts::SilenceLimitMs() const {
    if (Never()) {
        return std::nullopt;
    }
    // For example, host fast gives 5000 + 3 * 5000 = 20000 ms, and console fast gives 15000 + 3 *
    // 5000 = 30000 ms.
    return IdleBeforeProbeMs + kProbesBeforeClose * ProbeIntervalMs;
}

ConnectionTimeouts HostTimeouts(uint32_t ResetConnections_kind) {
    return ResetConnections_kind < kHostTimeouts.size() ? kHostTimeouts[ResetConnections_kind]
                                                        : kNeverTimeouts;
}

ConnectionTimeouts ConsoleTimeouts(int CloseConnectionKind) {
    return CloseConnectionKind >= 0 && size_t(CloseConnectionKind) < kConsoleTimeouts.size()
               ? kConsoleTimeouts[size_t(CloseConnectionKind)]
               : kNeverTimeouts;
}

bool PingAllowed(bool authenticated, bool security_key_in_use) {
    return authenticated || security_key_in_use;
}

int64_t SteadyClockMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

KeepAlive::KeepAlive(ConnectionTimeouts timeouts, MillisecondClock clock)
    : timeouts_(timeouts), clock_(std::move(clock)), silence_start_ms_(clock_()) {}

void KeepAlive::SetTimeouts(ConnectionTimeouts timeouts) {
    // Neither the silence start nor the probe count is reset, so a connection already silent past
    // the new idle time sends a Ping at the next Poll.
    timeouts_ = timeouts;
}

void KeepAlive::BytesReceived() {
    silence_start_ms_ = clock_();
    probe_count_ = 0;
}

KeepAliveAction KeepAlive::Poll(bool message_in_progress, bool ping_allowed) {
    if (timeouts_.Never()) {
        return KeepAliveAction::None;
    }
    const int64_t now = clock_();
    const int64_t silence = now - silence_start_ms_;
    if (message_in_progress) {
        return silence > *timeouts_.SilenceLimitMs() ? KeepAliveAction::CloseMessageIncomplete
                                                     : KeepAliveAction::None;
    }
    // Crossing the idle time only sets the count to 1. Silence is still measured from the last
    // bytes, so the first Ping also needs silence past one interval. Each Ping then restarts the
    // clock, and the close comes after three Pings. Host fast pings at 5001, 10002 and 15003 and
    // closes at 20004.
    if (probe_count_ == 0 && silence > timeouts_.IdleBeforeProbeMs) {
        probe_count_ = 1;
    }
    if (probe_count_ == 0 || silence <= timeouts_.ProbeIntervalMs) {
        return KeepAliveAction::None;
    }
    if (probe_count_ > kProbesBeforeClose) {
        return KeepAliveAction::CloseProbesUnanswered;
    }
    silence_start_ms_ = now;
    ++probe_count_;
    return ping_allowed ? KeepAliveAction::SendPing : KeepAliveAction::None;
}

std::optional<int64_t> KeepAlive::NextDeadline(bool message_in_progress) const {
    if (timeouts_.Never()) {
        return std::nullopt;
    }
    // The rules fire once the silence exceeds a duration: one millisecond past it.
    int64_t wait = timeouts_.ProbeIntervalMs;
    if (message_in_progress) {
        wait = *timeouts_.SilenceLimitMs();
    } else if (probe_count_ == 0) {
        wait = std::max(timeouts_.IdleBeforeProbeMs, timeouts_.ProbeIntervalMs);
    }
    // For example, host fast with a start of 0 and no Ping yet gives 5001.
    return silence_start_ms_ + wait + 1;
}

}  // namespace qvn::protocol
