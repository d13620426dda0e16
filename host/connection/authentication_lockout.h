// Slows down a guesser of the Security Key: failed authentications are
// counted per console address, and an address with 5 failures within 10
// minutes is refused for 10 s, the time doubling with every further failure
// while it is still counted, up to an hour. A success clears the address.
// The table holds at most 4096 addresses (the longest quiet goes first), so
// a flood of spoofed sources cannot grow it. One guard; any thread.
//
//   AuthenticationLockout lockout;
//   if (auto refusal = lockout.Check("10.0.0.7")) { /* FilterDenied */ }
//   lockout.RecordFailure("10.0.0.7");
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "common/protocol/keep_alive.h"

namespace qvn::host {

inline constexpr int kFailuresBeforeBlocking = 5;
inline constexpr int64_t kFailureMemoryMs = 10 * 60 * 1000;
inline constexpr int64_t kFirstBlockSeconds = 10;
inline constexpr int64_t kLongestBlockSeconds = 60 * 60;
inline constexpr size_t kMostLockoutAddresses = 4096;

class AuthenticationLockout {
  public:
    explicit AuthenticationLockout(
        protocol::MillisecondClock clock = protocol::SteadyClockMilliseconds)
        : clock_(std::move(clock)) {}

    // A refusal while the address is blocked; `log_seconds` holds the length
    // of the blocking for the first refusal of each blocking only.
    struct Refusal {
        std::optional<int64_t> log_seconds;
    };
    std::optional<Refusal> Check(const std::string& address);

    void RecordFailure(const std::string& address);
    void RecordSuccess(const std::string& address);

    size_t AddressCount() const;

  private:
    struct Entry {
        int failures = 0;
        int64_t last_failure_ms = 0;
        int64_t block_seconds = 0;
        int64_t blocked_until_ms = 0;
        bool block_logged = false;
    };
    void EvictLongestQuiet();

    protocol::MillisecondClock clock_;
    mutable std::mutex guard_;  // LockoutGuard: everything below
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace qvn::host
