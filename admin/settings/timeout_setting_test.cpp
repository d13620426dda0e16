/*
 * Checks that each timeout kind given to TimeoutSetting::SetTimeouts yields the expected idle and
 * probe-interval durations, with kind 2 and the out-of-range kind -1 both giving
 * protocol::kNeverTimeoutMs.
 */
#include "admin/settings/timeout_setting.h"

#include <gtest/gtest.h>

namespace qvn::admin {
namespace {

TEST(TimeoutSettingTest, EachKindGivesItsDurations) {
    const struct {
        int kind;
        int64_t idle;
        int64_t interval;
    } cases[] = {
        {0, 15000, 5000},
        {1, 30000, 20000},
        {2, protocol::kNeverTimeoutMs, protocol::kNeverTimeoutMs},
        {-1, protocol::kNeverTimeoutMs, protocol::kNeverTimeoutMs},
    };
    // One setting is reused across the cases, so each SetTimeouts call must fully replace the
    // durations left by the kind before it.
    TimeoutSetting setting;
    for (const auto& test : cases) {
        setting.SetTimeouts(test.kind);
        EXPECT_EQ(setting.Current().IdleBeforeProbeMs, test.idle) << test.kind;
        EXPECT_EQ(setting.Current().ProbeIntervalMs, test.interval) << test.kind;
    }
}

}  // namespace
}  // namespace qvn::admin
