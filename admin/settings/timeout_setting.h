// The console's time-out choice ("CloseConnectionKind"), shared by the
// program and all its connections: the main thread sets it, every connection
// reads the current durations on every pass of its loop, so a change applies
// to open connections at once.
//
//   TimeoutSetting timeouts;            // kind 0 until told otherwise
//   timeouts.SetTimeouts(1);            // 30 s idle, 20 s probes
//   protocol::ConnectionTimeouts now = timeouts.Current();
#pragma once

#include <atomic>

#include "common/protocol/keep_alive.h"

namespace qvn::admin {

class TimeoutSetting {
  public:
    explicit TimeoutSetting(int CloseConnectionKind = 0) : kind_(CloseConnectionKind) {}

    // 0: idle 15 s, probes every 5 s; 1: 30 s and 20 s; any other: never.
    void SetTimeouts(int CloseConnectionKind) { kind_.store(CloseConnectionKind); }
    int Kind() const { return kind_.load(); }
    protocol::ConnectionTimeouts Current() const;

  private:
    std::atomic<int> kind_;  // one word, so readers need no lock
};

}  // namespace qvn::admin
