/*
 * Drives KeepAlive with a fake clock moved by hand. It checks when each setting pings and closes,
 * and that never settings stay silent indefinitely. It also checks that a half-read message closes
 * with t1, that disallowed Pings still lead to a close, and that received bytes and setting
 * changes affect a running connection.
 */
#include "common/protocol/keep_alive.h"

#include <gtest/gtest.h>

#include <vector>

namespace qvn::protocol {
namespace {

// A keep-alive driven by a fake clock that the test moves by hand.
struct FakeClockKeepAlive {
    // Declared before keep_alive, so it already holds 0 when the constructor reads the clock for
    // the silence start.
    int64_t now = 0;
    KeepAlive keep_alive;

    explicit FakeClockKeepAlive(ConnectionTimeouts timeouts)
        : keep_alive(timeouts, [this] { return now; }) {}

    // Jumps to each deadline in turn (checking that nothing happens one
    // millisecond earlier) and records the actions until the connection closes.
    std::vector<std::pair<KeepAliveAction, int64_t>> RunUntilClose(bool in_progress,
                                                                   bool ping_allowed) {
        std::vector<std::pair<KeepAliveAction, int64_t>> actions;
        // Keeps going while the last action is None or SendPing; more than eight actions counts as
        // a failure to close.
        while (actions.empty() || actions.back().first == KeepAliveAction::SendPing ||
               actions.back().first == KeepAliveAction::None) {
            const std::optional<int64_t> deadline = keep_alive.NextDeadline(in_progress);
            if (!deadline || actions.size() > 8) {
                ADD_FAILURE() << "no close";
                break;
            }
            // Poll must not act one millisecond before each deadline, which shows that
            // NextDeadline is exact and not merely late enough.
            now = *deadline - 1;
            EXPECT_EQ(keep_alive.Poll(in_progress, ping_allowed), KeepAliveAction::None) << now;
            now = *deadline;
            actions.emplace_back(keep_alive.Poll(in_progress, ping_allowed), now);
        }
        return actions;
    }
};

TEST(KeepAliveTest, ProbesThenClosesAtTheTimesOfEachSetting) {
    struct Case {
        const char* name;
        ConnectionTimeouts timeouts;
        std::vector<int64_t> ping_seconds;
        int64_t close_seconds;
    };
    // Seconds are the recorded times divided by 1000, and each step adds a millisecond. Host fast
    // acts at 5001, 10002, 15003 and 20004; console fast at 15001, 20002, 25003 and 30004.
    const Case cases[] = {
        {"host fast", HostTimeouts(0), {5, 10, 15}, 20},
        {"host slow", HostTimeouts(1), {30, 50, 70}, 90},
        {"console fast", ConsoleTimeouts(0), {15, 20, 25}, 30},
        {"console slow", ConsoleTimeouts(1), {30, 50, 70}, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClockKeepAlive fake(c.timeouts);
        const auto actions = fake.RunUntilClose(false, true);
        // Every setting gives three Pings and then one close.
        ASSERT_EQ(actions.size(), c.ping_seconds.size() + 1);
        for (size_t i = 0; i < c.ping_seconds.size(); ++i) {
            EXPECT_EQ(actions[i].first, KeepAliveAction::SendPing);
            EXPECT_EQ(actions[i].second / 1000, c.ping_seconds[i]);
        }
        EXPECT_EQ(actions.back().first, KeepAliveAction::CloseProbesUnanswered);
        EXPECT_EQ(actions.back().second / 1000, c.close_seconds);
    }
}

TEST(KeepAliveTest, NeverSettingsNeitherProbeNorClose) {
    const ConnectionTimeouts never[] = {HostTimeouts(2), HostTimeouts(7), ConsoleTimeouts(2),
                                        ConsoleTimeouts(3), ConsoleTimeouts(-1)};
    for (const ConnectionTimeouts& timeouts : never) {
        EXPECT_EQ(timeouts.IdleBeforeProbeMs, 2147483647);
        EXPECT_EQ(timeouts.ProbeIntervalMs, 2147483647);
        EXPECT_FALSE(timeouts.SilenceLimitMs());
        FakeClockKeepAlive fake(timeouts);
        EXPECT_FALSE(fake.keep_alive.NextDeadline(false));
        EXPECT_FALSE(fake.keep_alive.NextDeadline(true));
        // Sixty days of silence, past the 2^31 ms that the stored value spells.
        for (fake.now = 0; fake.now < 60LL * 86400000; fake.now += 3600000) {
            ASSERT_EQ(fake.keep_alive.Poll(false, true), KeepAliveAction::None);
            // With a message in progress too, Never is checked before the silence limit would be
            // read.
            ASSERT_EQ(fake.keep_alive.Poll(true, true), KeepAliveAction::None);
        }
    }
}

TEST(KeepAliveTest, HalfReadMessageClosesWithT1WithoutProbing) {
    FakeClockKeepAlive fake(HostTimeouts(0));
    // Bytes at 7000 restart the clock, so with a message in progress the single deadline is 7000 +
    // 20000 + 1 = 27001.
    fake.now = 7000;
    fake.keep_alive.BytesReceived();  // part of a header arrived
    const auto actions = fake.RunUntilClose(true, true);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].first, KeepAliveAction::CloseMessageIncomplete);
    EXPECT_EQ((actions[0].second - 7000) / 1000, 20);

    FakeClockKeepAlive console(ConsoleTimeouts(1));
    const auto console_actions = console.RunUntilClose(true, true);
    EXPECT_EQ(console_actions.back().first, KeepAliveAction::CloseMessageIncomplete);
    // Console slow: 30000 + 3 * 20000 = 90000, so it closes at 90001.
    EXPECT_EQ(console_actions.back().second / 1000, 90);

    // The same limit bounds how long a send waits for a peer that reads nothing.
    EXPECT_EQ(HostTimeouts(0).SilenceLimitMs(), 20000);
    EXPECT_EQ(ConsoleTimeouts(0).SilenceLimitMs(), 30000);
    EXPECT_EQ(HostTimeouts(1).SilenceLimitMs(), 90000);
}

TEST(KeepAliveTest, PingNotAllowedStillAdvancesTheCount) {
    FakeClockKeepAlive fake(HostTimeouts(0));
    const auto actions = fake.RunUntilClose(false, false);
    // The four deadlines match those with Pings allowed, but the first three return None.
    ASSERT_EQ(actions.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(actions[i].first, KeepAliveAction::None);
    }
    EXPECT_EQ(actions.back().first, KeepAliveAction::CloseProbesUnanswered);
    EXPECT_EQ(actions.back().second / 1000, 20);
}

TEST(KeepAliveTest, ReceivedBytesRestartTheWholeCycle) {
    FakeClockKeepAlive fake(HostTimeouts(0));
    fake.now = 5001;
    // Each Ping resets the silence start, first to 5001 and then to 10002, and leaves the probe
    // count at 3.
    ASSERT_EQ(fake.keep_alive.Poll(false, true), KeepAliveAction::SendPing);
    fake.now = 10002;
    ASSERT_EQ(fake.keep_alive.Poll(false, true), KeepAliveAction::SendPing);
    fake.now = 12000;
    // Resets the count to 0 and the start to 12000, so the next Ping waits the full idle time and
    // comes at 17001.
    fake.keep_alive.BytesReceived();  // the Pong

    const auto actions = fake.RunUntilClose(false, true);
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_EQ(actions[0].second, 12000 + 5001);
    EXPECT_EQ(actions.back().first, KeepAliveAction::CloseProbesUnanswered);
    EXPECT_EQ((actions.back().second - 12000) / 1000, 20);
}

TEST(KeepAliveTest, ChangedSettingAppliesToAnOpenConnection) {
    FakeClockKeepAlive fake(ConsoleTimeouts(3));
    fake.now = 100000;
    // The never setting ignores the 100000 ms of silence.
    EXPECT_EQ(fake.keep_alive.Poll(false, true), KeepAliveAction::None);
    fake.keep_alive.SetTimeouts(ConsoleTimeouts(0));
    // The fast console durations apply to the same silence. 100000 exceeds both 15000 and 5000, so
    // one Poll sends a Ping.
    EXPECT_EQ(fake.keep_alive.Poll(false, true), KeepAliveAction::SendPing);
}

}  // namespace
}  // namespace qvn::protocol
