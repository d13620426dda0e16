// Keep-alive probing and silence time-outs of one connection end, as a small
// state machine over an injected millisecond clock.
//
//   qvn::protocol::KeepAlive keep_alive(qvn::protocol::HostTimeouts(0));
//   if (keep_alive.Poll(false, ping_allowed) == KeepAliveAction::SendPing) { /* send a Ping */ }
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace qvn::protocol {

// Idle time before probing and probe interval. An idle time of
// kNeverTimeoutMs or more switches probing and every silence time-out off.
struct ConnectionTimeouts {
    int64_t IdleBeforeProbeMs;
    int64_t ProbeIntervalMs;

    bool Never() const;
    // The longest silence of a live peer, idle + 3 probe intervals: after it
    // a connection is closed. Empty for "never".
    std::optional<int64_t> SilenceLimitMs() const;
};

inline constexpr int64_t kNeverTimeoutMs = 2147483647;

// Host durations by the ResetConnections_kind setting: 0 fast, 1 slow,
// anything else never.
ConnectionTimeouts HostTimeouts(uint32_t ResetConnections_kind);

// Console durations by the CloseConnectionKind setting: 0 fast, 1 slow,
// anything else never.
ConnectionTimeouts ConsoleTimeouts(int CloseConnectionKind);

// Whether a Ping may be sent and an incoming Ping or Pong accepted: on an
// authenticated connection, or while the host uses a Security Key.
bool PingAllowed(bool authenticated, bool security_key_in_use);

enum class KeepAliveAction {
    None,
    SendPing,
    CloseProbesUnanswered,   // "t2"
    CloseMessageIncomplete,  // "t1"
};

// Milliseconds of a monotonic clock; tests inject a fake one.
using MillisecondClock = std::function<int64_t()>;
int64_t SteadyClockMilliseconds();

class KeepAlive {
  public:
    explicit KeepAlive(ConnectionTimeouts timeouts,
                       MillisecondClock clock = SteadyClockMilliseconds);

    // The console applies a change of its setting to open connections.
    void SetTimeouts(ConnectionTimeouts timeouts);

    // Any received bytes restart the silence clock and clear the probe count.
    void BytesReceived();

    // One pass of the rules. message_in_progress: part of a header or of a
    // payload has arrived and the rest is awaited. Where a Ping is not
    // allowed the probe count still advances, so the time-out still falls due.
    KeepAliveAction Poll(bool message_in_progress, bool ping_allowed);

    // Clock time at which the next Poll can change something; empty when
    // nothing is ever due. A reader waits at most until then.
    std::optional<int64_t> NextDeadline(bool message_in_progress) const;

    int64_t Now() const { return clock_(); }

  private:
    ConnectionTimeouts timeouts_;
    MillisecondClock clock_;
    int64_t silence_start_ms_;
    int probe_count_ = 0;
};

}  // namespace qvn::protocol
