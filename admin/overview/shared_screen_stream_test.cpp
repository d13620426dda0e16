/*
 * Drives the shared stream through sequences of window and overview openings and closings. The
 * window is run by a real RemoteScreenSession over a WindowStreamLink. What the recording Host
 * link received is written as words and compared with the expected list. A second test checks that
 * the window's other commands and its input events pass straight to the Host.
 */
#include "admin/overview/shared_screen_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin/remote_screen/testing/recording_screen_link.h"
#include "common/protocol/message_header.h"

namespace qvn::admin {
namespace {

// What the Host received, as "start", "stop" and "depth N".
std::vector<std::string> Received(const testing::RecordingScreenLink& link) {
    std::vector<std::string> received;
    for (const testing::SentMessage& message : link.sent) {
        if (message.type == protocol::kTypeStartScreen) {
            received.emplace_back("start");
        } else if (message.type == protocol::kTypeStopScreen) {
            received.emplace_back("stop");
        } else if (message.type == protocol::kTypeSetColorDepth) {
            // The depth code is the payload's first byte; at throws if the payload is empty.
            received.push_back("depth " + std::to_string(message.payload.at(0)));
        } else {
            // Any other message shows up by its number, so an unexpected message fails the
            // comparison visibly.
            received.push_back("type " + std::to_string(message.type));
        }
    }
    return received;
}

enum class Step { OverviewOpens, OverviewCloses, WindowOpens, WindowCloses, WindowPicks32Bits };

TEST(SharedScreenStream, OneStartAndOneStopPerHostWhoeverOpensAndCloses) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> received;
    };
    using enum Step;
    // Traced for the window-first case: the window starts the stream and the Host keeps its own
    // choice, already assumed, so no depth goes out. The overview joins while the window is in, so
    // the depth stays. The menu's 32 bits goes out as depth 3. The overview leaves without a
    // change, and the window's close sends stop.
    const Case cases[] = {
        {"window alone, as before the overview", {WindowOpens, WindowCloses}, {"start", "stop"}},
        {"overview alone at 16 bits",
         {OverviewOpens, OverviewCloses},
         {"start", "depth 1", "stop"}},
        {"overview first: the window gets the Host's choice back, the overview 16 bits again",
         {OverviewOpens, WindowOpens, WindowCloses, OverviewCloses},
         {"start", "depth 1", "depth 4", "depth 1", "stop"}},
        {"window first: the overview takes its depth; the window's choice holds while it is open",
         {WindowOpens, OverviewOpens, WindowPicks32Bits, OverviewCloses, WindowCloses},
         {"start", "depth 3", "stop"}},
        {"the window closes first and the overview keeps the stream",
         {WindowOpens, OverviewOpens, WindowCloses, OverviewCloses},
         {"start", "depth 1", "stop"}},
        {"opening twice and closing twice change nothing",
         {OverviewOpens, OverviewOpens, OverviewCloses, OverviewCloses},
         {"start", "depth 1", "stop"}},
        {"a new stream starts afresh",
         {OverviewOpens, OverviewCloses, WindowOpens, WindowCloses},
         {"start", "depth 1", "stop", "start", "stop"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        testing::RecordingScreenLink host;
        SharedScreenStream stream(host);
        // The stream and the window's link share the one recording host, so every message lands in
        // one list in order.
        WindowStreamLink window_link(host, stream);
        // The window's own session, as the screen window drives it.
        std::unique_ptr<RemoteScreenSession> window;
        for (Step step : test.steps) {
            switch (step) {
                case OverviewOpens:
                    stream.Join(ScreenUser::Overview);
                    break;
                case OverviewCloses:
                    stream.Leave(ScreenUser::Overview);
                    break;
                case WindowOpens:
                    // The session is opened before the window joins the stream, as the screen
                    // window drives it.
                    window = std::make_unique<RemoteScreenSession>(window_link);
                    window->Open(/*control=*/false);
                    stream.Join(ScreenUser::Window);
                    break;
                case WindowCloses:
                    // No Leave is called here: the stream learns of the close only through the
                    // window link, and the final Streaming check requires that it does.
                    window->Close();
                    break;
                case WindowPicks32Bits:
                    // The session's menu choice reaches the stream through SendColorDepth on the
                    // window link; the expected list shows it arriving as depth 3.
                    window->RunMenuItem(1034, {2, false});
                    break;
            }
        }
        EXPECT_EQ(Received(host), test.received);
        // Every sequence ends with both users gone.
        EXPECT_FALSE(stream.Streaming());
    }
}

TEST(SharedScreenStream, TheWindowsInputGoesStraightToTheHost) {
    testing::RecordingScreenLink host;
    SharedScreenStream stream(host);
    WindowStreamLink window_link(host, stream);
    stream.Join(ScreenUser::Window);
    // Any command other than StopScreen passes through the window link unchanged.
    window_link.SendCommand(protocol::kTypeRestart);
    uint8_t records[6] = {1, 2, 3, 4, 5, 6};
    window_link.SendInputEvents(records);
    // Join sent start first, so the restart and the input are the second and third messages.
    ASSERT_EQ(host.sent.size(), 3u);
    EXPECT_EQ(host.sent[1].type, protocol::kTypeRestart);
    EXPECT_EQ(host.sent[2].payload, std::vector<uint8_t>(records, records + 6));
}

}  // namespace
}  // namespace qvn::admin
