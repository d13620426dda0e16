/*
 * Drives WaitForReadable on the host and console ends of a TestConnection to see each way it
 * wakes: a deadline that elapses or has already passed, a ping arriving from the console, and a
 * stop raised from another thread while a wait without a deadline is blocked.
 */
#include "common/protocol/connection_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/protocol/keep_alive.h"
#include "common/protocol/test_connection.h"

namespace qvn::protocol {
namespace {

TEST(ConnectionWaitTest, WakesForInputDeadlineAndStop) {
    TestConnection link;
    const int64_t now = SteadyClockMilliseconds();
    EXPECT_EQ(WaitForReadable(link.host.socket_fd, link.host.stop, now + 20, now),
              WaitResult::DeadlineReached);
    // A deadline 5 ms in the past clamps to a zero timeout and returns at once.
    EXPECT_EQ(WaitForReadable(link.host.socket_fd, link.host.stop, now - 5, now),
              WaitResult::DeadlineReached);

    // Once the console has sent a ping, the host socket is readable even without a deadline.
    ASSERT_TRUE(link.console.sender.SendControlFrame(ControlFrame::Ping).succeeded);
    EXPECT_EQ(WaitForReadable(link.host.socket_fd, link.host.stop, std::nullopt, now),
              WaitResult::Readable);

    // A thread waiting without a deadline ends as soon as its owner stops it.
    StopSignal stop;
    WaitResult woke = WaitResult::Failed;
    std::thread waiter(
        [&] { woke = WaitForReadable(link.console.socket_fd, stop, std::nullopt, 0); });
    // The sleep gives the waiter time to block in poll, so the raise has to wake it rather than
    // being seen before the wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(stop.Raised());
    stop.Raise();
    waiter.join();
    EXPECT_EQ(woke, WaitResult::Stopped);
    // The signal stays raised after waking the waiter, as nothing drains it.
    EXPECT_TRUE(stop.Raised());
}

}  // namespace
}  // namespace qvn::protocol
