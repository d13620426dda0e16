// The overview in the real qvn_admin program against three real qvn_host
// processes, each on an Xvfb of its own: every tile shows its Host's screen,
// a Host shown in the overview and in its window gets one StartScreen,
// Restart on two selected tiles reaches exactly those two Hosts, and a
// disconnected Host's tile goes.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "admin/app/admin_program.h"
#include "admin/app/testing/admin_test_world.h"
#include "admin/overview/thumbnail.h"
#include "admin/overview_ui/overview_window.h"
#include "admin/ui/testing/box_answerer_testing.h"
#include "host/screen/test_display.h"

namespace qvn::admin::testing {
namespace {

// A qvn_host on an Xvfb of its own, its screen covered with noise.
struct HostOnOwnDisplay {
    HostOnOwnDisplay(int width, int height, uint32_t seed)
        : display(screen::TestDisplay::Start(width, height)),
          world(std::make_unique<host::testing::HostTestWorld>(QVN_BIN_DIR)) {
        EXPECT_NE(display, nullptr) << "Xvfb did not start";
        display->FillWithNoise(seed);
        host::TRegistrySettings settings = world->LoggingSettings();
        port = uint16_t(settings.TCPPortNumber);
        world->WriteSettings(settings);
        // The display's start made it $DISPLAY for the Host; the Admin keeps its own.
        process = world->Spawn({}, world->Path("stderr"));
        setenv("DISPLAY", TestDisplayName().c_str(), 1);
        EXPECT_TRUE(host::testing::WaitUntilListening()) << "qvn_host did not start";
    }

    std::string Read(const std::string& name) const {
        std::ifstream file(world->Path(name));
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    int LogCount(const std::string& words) const {
        const std::string log = Read("logs/qvn-host.log");
        int count = 0;
        for (size_t at = log.find(words); at != std::string::npos; at = log.find(words, at + 1)) {
            ++count;
        }
        return count;
    }

    std::unique_ptr<screen::TestDisplay> display;
    std::unique_ptr<host::testing::HostTestWorld> world;
    std::unique_ptr<host::testing::HostProcess> process;
    uint16_t port = 0;
};

// The Host's X image scaled as the tile scales it; a 16-bit stream and the
// averaging allow a few steps per channel.
bool TileShowsScreen(const OverviewWindow& overview, size_t tile, HostOnOwnDisplay& host) {
    const FrameBuffer& thumbnail = overview.Thumbnail(tile);
    if (thumbnail.Width() == 0) {
        return false;
    }
    const std::vector<uint32_t> pixels = host.display->ReadScreen();
    FrameBuffer screen;
    screen.Resize(host.display->Width(), host.display->Height());
    std::copy(pixels.begin(), pixels.end(), screen.Row(0));
    FrameBuffer expected;
    expected.Resize(thumbnail.Width(), thumbnail.Height());
    DrawScaled(screen, expected, {0, 0, thumbnail.Width(), thumbnail.Height()});
    for (int y = 0; y < thumbnail.Height(); ++y) {
        for (int x = 0; x < thumbnail.Width(); ++x) {
            const uint32_t shown = thumbnail.Pixel(x, y);
            const uint32_t wanted = expected.Pixel(x, y);
            for (int shift : {0, 8, 16}) {
                if (std::abs(int((shown >> shift) & 0xFF) - int((wanted >> shift) & 0xFF)) > 10) {
                    return false;
                }
            }
        }
    }
    return true;
}

constexpr char kStarted[] = "viewing/control of this screen";

TEST(OverviewEndToEnd, TilesShowTheHostsScreensAndActOnTheSelection) {
    HostOnOwnDisplay hosts[] = {{640, 480, 1}, {800, 600, 2}, {480, 360, 3}};
    // Each Host on a loopback address of its own: the Admin refuses a second
    // connection to an address it already uses.
    AdminFolders folders({{"lab-1", "127.0.0.1", hosts[0].port},
                          {"lab-2", "127.0.0.2", hosts[1].port},
                          {"lab-3", "127.0.0.3", hosts[2].port}});
    AdminProgram program;
    ASSERT_EQ(program.Start(), 0);
    MainWindow& window = program.Window();
    window.Action(MainAction::SelectAll)->trigger();
    window.Action(MainAction::Connect)->trigger();
    ASSERT_TRUE(WaitUntil([&] { return program.Operations().ConnectionCount() == 3; }));

    window.Action(MainAction::Overview)->trigger();
    OverviewWindow* overview = program.Operations().Overview();
    ASSERT_NE(overview, nullptr);
    ASSERT_EQ(overview->Hosts().size(), 3u);
    for (size_t tile = 0; tile < 3; ++tile) {
        EXPECT_TRUE(WaitUntil([&] { return TileShowsScreen(*overview, tile, hosts[tile]); }))
            << "tile " << tile;
    }

    // The first Host's window shares the overview's stream: no second StartScreen.
    const WindowRect first = overview->Layout().tiles[0].frame;
    QTest::mouseDClick(overview->TileView(), Qt::LeftButton, {},
                       QPoint(first.left + 20, first.top + 20));
    ASSERT_TRUE(WaitUntil([&] {
        const ScreenWindowState screen = program.Operations().ScreenWindowOf(kFirstHostRow);
        return screen.exists && !screen.closing && !screen.control_mode;
    }));
    EXPECT_EQ(hosts[0].LogCount(std::string("has started the ") + kStarted), 1);
    // Closing the overview stops only the streams nobody else uses.
    overview->close();
    ASSERT_TRUE(WaitUntil([&] { return hosts[1].LogCount("has terminated the") == 1; }));
    EXPECT_EQ(hosts[0].LogCount("has terminated the"), 0);
    window.Action(MainAction::CloseAll)->trigger();
    ASSERT_TRUE(WaitUntil([&] { return hosts[0].LogCount("has terminated the") == 1; }));

    // Restart on the first and third tiles.
    window.Action(MainAction::Overview)->trigger();
    overview = program.Operations().Overview();
    ASSERT_NE(overview, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overview));
    const WindowRect reopened_first = overview->Layout().tiles[0].frame;
    const WindowRect third = overview->Layout().tiles[2].frame;
    QTest::mouseClick(overview->TileView(), Qt::LeftButton, {},
                      QPoint(reopened_first.left + 20, reopened_first.top + 20));
    QTest::mouseClick(overview->TileView(), Qt::LeftButton, Qt::ControlModifier,
                      QPoint(third.left + 20, third.top + 20));
    ASSERT_EQ(window.Grid()->Selection().SelectedHostRows(),
              (std::vector<int>{kFirstHostRow, kFirstHostRow + 2}));
    BoxAnswerer boxes(true);
    window.Action(MainAction::Reboot)->trigger();
    ASSERT_EQ(boxes.Seen().size(), 1u);
    ASSERT_TRUE(WaitUntil([&] {
        return !hosts[0].Read("power.calls").empty() && !hosts[2].Read("power.calls").empty();
    }));
    EXPECT_EQ(hosts[0].Read("power.calls"), "reboot\n");
    EXPECT_EQ(hosts[2].Read("power.calls"), "reboot\n");
    EXPECT_EQ(hosts[1].Read("power.calls"), "");

    // Disconnect from the second Host's tile: its tile goes.
    const auto tile_of = [&](const char* name) {
        for (size_t tile = 0; tile < overview->Hosts().size(); ++tile) {
            if (overview->Hosts()[tile].display_name == name) {
                return int(tile);
            }
        }
        return -1;
    };
    const int second = tile_of("lab-2");
    ASSERT_GE(second, 0);
    const WindowRect second_frame = overview->Layout().tiles[size_t(second)].frame;
    QTest::mouseClick(overview->TileView(), Qt::LeftButton, {},
                      QPoint(second_frame.left + 20, second_frame.top + 20));
    window.Action(MainAction::Disconnect)->trigger();
    EXPECT_TRUE(WaitUntil([&] { return tile_of("lab-2") < 0; }));
}

}  // namespace
}  // namespace qvn::admin::testing
