#include "host/connection/authentication_lockout.h"

#include <gtest/gtest.h>

namespace qvn::host {
namespace {

class AuthenticationLockoutTest : public ::testing::Test {
  protected:
    void Fail(const std::string& address, int times = 1) {
        for (int i = 0; i < times; ++i) {
            lockout_.RecordFailure(address);
        }
    }
    // The logged blocking length of the next refusal, 0 for a silent one,
    // -1 when the address is not refused.
    int64_t Refusal(const std::string& address) {
        const auto refusal = lockout_.Check(address);
        return !refusal ? -1 : refusal->log_seconds.value_or(0);
    }

    int64_t now_ms_ = 1000;
    AuthenticationLockout lockout_{[this] { return now_ms_; }};
};

TEST_F(AuthenticationLockoutTest, FiveFailuresBlockAndEachFurtherOneDoublesTheBlock) {
    Fail("10.0.0.7", 4);
    EXPECT_EQ(Refusal("10.0.0.7"), -1);
    Fail("10.0.0.7");
    EXPECT_EQ(Refusal("10.0.0.7"), 10);  // logged once per blocking
    EXPECT_EQ(Refusal("10.0.0.7"), 0);
    EXPECT_EQ(Refusal("10.0.0.8"), -1);
    now_ms_ += 10 * 1000;
    // Each block over, the failures still count: one more doubles it.
    const int64_t expected_blocks[] = {20, 40, 80, 160, 320, 640, 1280, 2560, 3600, 3600};
    for (const int64_t seconds : expected_blocks) {
        EXPECT_EQ(Refusal("10.0.0.7"), -1);
        Fail("10.0.0.7");
        EXPECT_EQ(Refusal("10.0.0.7"), seconds);
        now_ms_ += seconds * 1000 - 1;
        EXPECT_EQ(Refusal("10.0.0.7"), 0);
        now_ms_ += 1;
    }
    lockout_.RecordSuccess("10.0.0.7");
    Fail("10.0.0.7", 4);
    EXPECT_EQ(Refusal("10.0.0.7"), -1);
}

TEST_F(AuthenticationLockoutTest, FailuresAreForgottenAfterTenQuietMinutes) {
    Fail("10.0.0.7", 4);
    now_ms_ += kFailureMemoryMs + 1;
    Fail("10.0.0.7");
    EXPECT_EQ(Refusal("10.0.0.7"), -1);
}

TEST_F(AuthenticationLockoutTest, AFloodOfSourcesKeepsTheTableBounded) {
    for (int i = 0; i < 10000; ++i) {
        ++now_ms_;
        Fail("127." + std::to_string(i / 65536) + "." + std::to_string(i / 256 % 256) + "." +
             std::to_string(i % 256));
    }
    EXPECT_EQ(lockout_.AddressCount(), kMostLockoutAddresses);
    // The most recent guessers are the ones kept.
    Fail("127.0.39.15", 4);
    EXPECT_EQ(Refusal("127.0.39.15"), 10);
}

}  // namespace
}  // namespace qvn::host
