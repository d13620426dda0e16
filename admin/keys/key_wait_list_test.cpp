/*
 * Exercises KeyWaitList ordering and KeyRequest's once-only answer, using wake callbacks that
 * count into a shared atomic.
 */
#include "admin/keys/key_wait_list.h"

#include <gtest/gtest.h>

#include <atomic>

namespace qvn::admin {
namespace {

std::shared_ptr<KeyRequest> Request(const std::string& name, std::atomic<int>* wakes = nullptr) {
    // The wake callback counts only when a counter is given, so requests without one ignore wakes.
    return std::make_shared<KeyRequest>(name, std::vector<uint8_t>{1, 2, 3}, [wakes] {
        if (wakes) {
            ++*wakes;
        }
    });
}

TEST(KeyWaitListTest, ThePromptServesTheOldestConnectionThatStillWaits) {
    KeyWaitList list;
    auto gone = Request("gone");
    auto first = Request("first");
    auto second = Request("second");
    for (const auto& request : {gone, first, second}) {
        list.Append(request);
    }
    // Abandoned after it was queued, so TakeNextWaiting must skip and discard it rather than
    // return it.
    gone->Abandon();

    EXPECT_EQ(list.TakeNextWaiting(), first);
    EXPECT_EQ(list.TakeNextWaiting(), second);
    EXPECT_EQ(list.TakeNextWaiting(), nullptr);
    EXPECT_TRUE(list.Empty());
}

TEST(KeyWaitListTest, AnAnswerWakesTheConnectionAndIsTakenOnce) {
    std::atomic<int> wakes = 0;
    auto request = Request("lab-3", &wakes);
    EXPECT_TRUE(request->Answer(KeyAnswer({1, 2, 3, 4, 5, 6, 7, 8}, "key string")));
    EXPECT_EQ(wakes, 1);
    EXPECT_FALSE(request->Waiting());
    // After a successful Answer the request no longer waits, so a second answer is turned away.
    EXPECT_FALSE(request->Answer(KeyAnswer({}, "late")));

    std::optional<KeyAnswer> answer = request->TakeAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->private_key_string, "key string");
    EXPECT_EQ(answer->challenge[7], 8);
    // The answer was moved out once, and the Taken state makes the second take empty.
    EXPECT_FALSE(request->TakeAnswer());
}

TEST(KeyWaitListTest, RefusingEndsEveryQueuedRequestButNotAnAbandonedOne) {
    std::atomic<int> wakes = 0;
    KeyWaitList list;
    auto abandoned = Request("abandoned", &wakes);
    auto waiting = Request("waiting", &wakes);
    list.Append(abandoned);
    list.Append(waiting);
    abandoned->Abandon();
    // Abandoning it ends it first, so neither Answer nor the later RefuseAll wakes it.
    EXPECT_FALSE(abandoned->Answer(KeyAnswer({}, "key")));

    list.RefuseAll();
    EXPECT_TRUE(list.Empty());
    EXPECT_TRUE(waiting->Refused());
    EXPECT_FALSE(abandoned->Refused());
    // The single wake comes from refusing the waiting request.
    EXPECT_EQ(wakes, 1);
}

}  // namespace
}  // namespace qvn::admin
