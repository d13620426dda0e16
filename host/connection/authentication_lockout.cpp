/*
 * Keeps one entry per address behind a single mutex. RecordFailure counts failures and sets
 * blocks, Check refuses until the block's end, and RecordSuccess erases the entry.
 */
#include "host/connection/authentication_lockout.h"

#include <algorithm>

namespace qvn::host {

std::optional<AuthenticationLockout::Refusal> AuthenticationLockout::Check(
    const std::string& address) {
    const std::lock_guard<std::mutex> lock(guard_);
    const auto found = entries_.find(address);
    // An unknown address, or one whose block has passed, is admitted, but its failures stay
    // counted.
    if (found == entries_.end() || clock_() >= found->second.blocked_until_ms) {
        return std::nullopt;
    }
    Entry& entry = found->second;
    Refusal refusal;
    // Only the first refusal of each block carries its length, so each block gets one log line.
    if (!entry.block_logged) {
        entry.block_logged = true;
        refusal.log_seconds = entry.block_seconds;
    }
    return refusal;
}

void AuthenticationLockout::RecordFailure(const std::string& address) {
    const std::lock_guard<std::mutex> lock(guard_);
    const int64_t now = clock_();
    auto found = entries_.find(address);
    if (found == entries_.end()) {
        // Eviction happens only when a new address meets a full table, so the table never exceeds
        // the limit.
        if (entries_.size() >= kMostLockoutAddresses) {
            EvictLongestQuiet();
        }
        found = entries_.emplace(address, Entry{}).first;
    }
    Entry& entry = found->second;
    // Counted for 10 minutes from the last failure or the end of the block.
    const int64_t counted_since = std::max(entry.last_failure_ms, entry.blocked_until_ms);
    // Example: a block ending at 70000 ms keeps the failures counted until 670000 ms. A failure
    // after that starts the count again from one.
    if (entry.failures > 0 && now - counted_since > kFailureMemoryMs) {
        entry = Entry{};
    }
    ++entry.failures;
    entry.last_failure_ms = now;
    // From the fifth failure on, each failure sets a new block: 10 s, then 20, 40 and so on, up to
    // 3600.
    if (entry.failures >= kFailuresBeforeBlocking) {
        entry.block_seconds = entry.block_seconds == 0
                                  ? kFirstBlockSeconds
                                  : std::min(2 * entry.block_seconds, kLongestBlockSeconds);
        entry.blocked_until_ms = now + entry.block_seconds * 1000;
        entry.block_logged = false;
    }
}

void AuthenticationLockout::RecordSuccess(const std::string& address) {
    const std::lock_guard<std::mutex> lock(guard_);
    entries_.erase(address);
}

size_t AuthenticationLockout::AddressCount() const {
    const std::lock_guard<std::mutex> lock(guard_);
    return entries_.size();
}

void AuthenticationLockout::EvictLongestQuiet() {
    // Quietness is the later of the last failure and the block's end, the same as the forgetting
    // rule, so the entry idle longest goes.
    const auto quietest =
        std::min_element(entries_.begin(), entries_.end(), [](const auto& left, const auto& right) {
            return std::max(left.second.last_failure_ms, left.second.blocked_until_ms) <
                   std::max(right.second.last_failure_ms, right.second.blocked_until_ms);
        });
    if (quietest != entries_.end()) {
        entries_.erase(quietest);
    }
}

}  // namespace qvn::host
