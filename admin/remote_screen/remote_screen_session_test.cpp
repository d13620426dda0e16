/*
 * Exercises RemoteScreenSession through a recording link. Most tests start in active control and
 * inspect the batch each tick sends, or the commands the link recorded. Together they cover move
 * thinning, click and double-click records, pointer mapping, key filtering, releasing held input,
 * closing, the wait for the first image, menu items and stretched repaints.
 */
#include "admin/remote_screen/remote_screen_session.h"

#include <gtest/gtest.h>

#include "admin/remote_screen/testing/recording_screen_link.h"
#include "common/platform/virtual_keys.h"
#include "common/protocol/message_header.h"

namespace qvn::admin {
namespace {

using testing::RecordingScreenLink;

constexpr HostFacts kNtServiceHost{2, true};
constexpr HostFacts kNtApplicationHost{2, false};
constexpr HostFacts kNineXHost{1, false};

// Window and remote sizes match and there is no offset, so remote positions equal window
// positions.
const PointerMapping kUnscrolled{false, {1024, 768}, {1024, 768}, {0, 0}};

class ControlledSession : public ::testing::Test {
  protected:
    // ImageDrawn right after Open makes control active from the start.
    ControlledSession() {
        session.Open(/*control=*/true);
        session.ImageDrawn();
    }

    void Click(Point at) {
        session.Input().ButtonPressed(PointerButton::Left, at, {.left = true}, kUnscrolled);
        session.Input().ButtonReleased(PointerButton::Left, at);
    }

    // Ticks once and returns the records of the one batch it sent.
    std::vector<InputRecord> TickBatch() {
        // Each tick is expected to add exactly one batch, so a tick with nothing queued fails this
        // check.
        const size_t before = link.InputBatches().size();
        session.Tick();
        const auto batches = link.InputBatches();
        EXPECT_EQ(batches.size(), before + 1);
        return batches.empty() ? std::vector<InputRecord>{} : batches.back();
    }

    RecordingScreenLink link;
    RemoteScreenSession session{link};
};

TEST_F(ControlledSession, TenPointerMovesMakeTwoMoveRecords) {
    for (int move = 1; move <= 10; ++move) {
        session.Input().PointerMoved({move, 2 * move}, {}, kUnscrolled);
    }
    // Only moves 5 and 10 are recorded: (5, 10) and (10, 20).
    EXPECT_EQ(TickBatch(), (std::vector<InputRecord>{{1, 5, 10}, {1, 10, 20}}));
}

TEST_F(ControlledSession, ClickAndDoubleClickRecords) {
    Click({30, 40});
    // The press records a move first, then press (2) and release (4).
    EXPECT_EQ(TickBatch(), (std::vector<InputRecord>{{1, 30, 40}, {2, 30, 40}, {4, 30, 40}}));

    // The framework reports the double click in place of the second press.
    Click({30, 40});
    session.Input().LeftDoubleClicked();
    // The second press only records its move, and its release becomes special action 255 with y =
    // 40.
    Click({30, 40});
    EXPECT_EQ(TickBatch(),
              (std::vector<InputRecord>{
                  {1, 30, 40}, {2, 30, 40}, {4, 30, 40}, {1, 30, 40}, {130, 255, 40}}));
}

TEST_F(ControlledSession, ButtonThatCameUpUnseenIsReleasedBeforeTheNextMove) {
    session.Input().ButtonPressed(PointerButton::Right, {5, 5}, {.right = true}, kUnscrolled);
    session.Tick();
    for (int move = 0; move < 5; ++move) {
        // These moves report no buttons down, so the fifth records the right release (16) at the
        // window position before the move.
        session.Input().PointerMoved({7, 8}, {}, kUnscrolled);
    }
    EXPECT_EQ(TickBatch(), (std::vector<InputRecord>{{16, 7, 8}, {1, 7, 8}}));
}

TEST_F(ControlledSession, PointerPositionFollowsScrollingAndStretching) {
    const PointerMapping scrolled{false, {400, 300}, {1024, 768}, {100, 50}};
    const PointerMapping stretched{true, {512, 384}, {1024, 768}, {0, 0}};
    // Scrolled by (100, 50): the move goes to (110, 70) while the press keeps window coordinates
    // (10, 20).
    session.Input().ButtonPressed(PointerButton::Right, {10, 20}, {.right = true}, scrolled);
    // Stretched from 512x384 to 1024x768, window (10, 20) maps to (20, 40). The right button is
    // still reported down, so no release is recorded.
    session.Input().ButtonPressed(PointerButton::Left, {10, 20}, {.left = true, .right = true},
                                  stretched);
    // Negative window positions are not sent; the click still is.
    session.Input().ButtonPressed(PointerButton::Middle, {-1, 3}, {}, kUnscrolled);
    EXPECT_EQ(TickBatch(),
              (std::vector<InputRecord>{{1, 110, 70}, {8, 10, 20}, {1, 20, 40}, {2, 10, 20}}));
}

TEST_F(ControlledSession, F12AndTheWindowsKeysNeverTravel) {
    // Neither the press nor the release of any filtered code is queued.
    for (uint8_t key : {uint8_t{91}, uint8_t{92}, platform::VK_F12, uint8_t{0}, uint8_t{255}}) {
        session.KeyDown(key, {}, kNtApplicationHost);
        session.KeyUp(key);
        EXPECT_TRUE(session.Input().Pending().empty()) << int{key};
    }
    EXPECT_EQ(session.KeyDown('A', {}, kNtApplicationHost), WindowEffect::None);
    session.KeyUp('A');
    // Tab is pressed and never released here, so the batch ends with its press alone.
    session.KeyDown(0x09, {}, kNtApplicationHost);  // Tab
    EXPECT_EQ(TickBatch(), (std::vector<InputRecord>{{128, 'A', 0}, {255, 'A', 0}, {128, 9, 0}}));
}

TEST_F(ControlledSession, ShiftF12ReleasesHeldKeysAtTheNextTick) {
    session.KeyDown(platform::VK_CONTROL, {.control = true}, kNtApplicationHost);
    session.KeyDown(platform::VK_SHIFT, {.shift = true, .control = true}, kNtApplicationHost);
    // This tick flushes the presses of Control and Shift, so the next batch holds only releases.
    session.Tick();
    EXPECT_EQ(session.KeyDown(platform::VK_F12, {.shift = true}, kNtApplicationHost),
              WindowEffect::CaptionChanged);
    EXPECT_FALSE(session.ControlActive());
    EXPECT_FALSE(session.Modes().control);
    // Releases go in ascending code order, so Shift comes before Control.
    EXPECT_EQ(TickBatch(), (std::vector<InputRecord>{{255, platform::VK_SHIFT, 0},
                                                     {255, platform::VK_CONTROL, 0}}));
    // In view mode nothing more travels, and nothing is left to release.
    session.KeyDown('A', {}, kNtApplicationHost);
    session.LetGoOfInput();
    session.Tick();
    // Only the press batch and the release batch were ever sent: in view mode 'A' is not recorded,
    // and letting go finds nothing held.
    EXPECT_EQ(link.InputBatches().size(), 2u);
}

TEST_F(ControlledSession, LettingGoReleasesHeldButtons) {
    session.Input().ButtonPressed(PointerButton::Left, {1, 1}, {.left = true}, kUnscrolled);
    session.Tick();
    session.LetGoOfInput();
    // The held left button is released at 0, 0.
    EXPECT_EQ(TickBatch(), (std::vector<InputRecord>{{4, 0, 0}}));
}

TEST_F(ControlledSession, ClosingDropsQueuedInputAndSendsStopScreen) {
    session.KeyDown('A', {}, kNtApplicationHost);
    EXPECT_TRUE(session.Close());
    EXPECT_FALSE(session.Close());
    session.Tick();
    // The queued 'A' was dropped and the tick after closing sent nothing, leaving StopScreen as
    // the only message.
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].type, protocol::kTypeStopScreen);
}

TEST(RemoteScreenSession, ControlWaitsForTheFirstImage) {
    RecordingScreenLink link;
    RemoteScreenSession session(link);
    session.Open(/*control=*/true);
    // Before the first image, key input is not queued even though control was chosen.
    session.KeyDown('A', {}, kNtApplicationHost);
    EXPECT_TRUE(session.Input().Pending().empty());
    session.ImageDrawn();
    EXPECT_TRUE(session.ControlActive());
    // View after control switches at once.
    session.Open(/*control=*/false);
    session.ImageDrawn();
    EXPECT_FALSE(session.ControlActive());
}

TEST_F(ControlledSession, MenuItemsQueueActionsAndSendCommands) {
    // Ctrl+Alt+Del only for an NT Host running as a service.
    session.KeyDown(platform::VK_F12, {.control = true, .alt = true}, kNtApplicationHost);
    EXPECT_TRUE(session.Input().Pending().empty());
    session.KeyDown(platform::VK_F12, {.control = true, .alt = true}, kNtServiceHost);
    session.RunMenuItem(1042, kNtApplicationHost);
    session.RunMenuItem(1037, kNineXHost);  // Task Manager needs an NT Host
    EXPECT_EQ(TickBatch(), (std::vector<InputRecord>{{130, 0, 0}, {130, 6, 0}}));

    session.RunMenuItem(1031, kNineXHost);  // 8 bits needs an NT Host
    session.RunMenuItem(1032, kNtApplicationHost);
    session.RunMenuItem(1046, kNtApplicationHost);
    // sent[0] is the input batch from the tick above, and the hidden item 1031 sent nothing.
    ASSERT_EQ(link.sent.size(), 3u);
    EXPECT_EQ(link.sent[1].type, protocol::kTypeSetColorDepth);
    EXPECT_EQ(link.sent[1].payload, std::vector<uint8_t>{1});
    // The depth choice follows the item that was sent (1032), not the hidden one.
    EXPECT_EQ(session.Modes().depth_choice, 5);
    EXPECT_EQ(link.sent[2].type, protocol::kTypeRestart);

    // Switching to view mode deactivates control at once, so the keystroke item after it queues
    // nothing.
    EXPECT_EQ(session.RunMenuItem(1028, kNtApplicationHost), WindowEffect::CaptionChanged);
    EXPECT_FALSE(session.ControlActive());
    session.RunMenuItem(1042, kNtApplicationHost);  // keystrokes only in control mode
    EXPECT_TRUE(session.Input().Pending().empty());
    EXPECT_EQ(session.RunMenuItem(1029, kNtApplicationHost), WindowEffect::Close);
}

TEST_F(ControlledSession, StretchedWindowRepaintsEvery85thTick) {
    session.SetStretching(true);
    int repaints = 0;
    for (int tick = 0; tick < 170; ++tick) {
        // Repaints come on the 85th and the 170th tick.
        repaints += session.Tick() ? 1 : 0;
    }
    EXPECT_EQ(repaints, 2);
    session.SetStretching(false);
    for (int tick = 0; tick < 100; ++tick) {
        // While not stretching, Tick never asks for a repaint.
        EXPECT_FALSE(session.Tick());
    }
}

}  // namespace
}  // namespace qvn::admin
