// End-to-end tests of the screen and input path: the real qvn_host on a
// private Xvfb, watched and driven by a console over TCP. They prove the
// wiring (header geometry, encipherment at both security levels, depth
// changes, the injector on the connection); the cores have tests of their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "host/app/screen_test_world.h"
#include "host/input/input_injector.h"
#include "host/input/input_records.h"
#include "host/input/test_input_window.h"
#include "host/screen/test_display.h"
#include "host/screen/tile_grid.h"

namespace qvn::host {
namespace {

using input::Records;
using input::TestInputWindow;
using screen::ColoursAfterWire;
using testing::ScreenConsole;
using testing::ScreenTestHost;

constexpr int kDepthOfCode[] = {8, 16, 24, 32};

// Noise (every pixel its own colour) under solid areas, with bars along the
// right and bottom edges so that the edge tiles carry content.
void DrawPicture(screen::TestDisplay& display) {
    const int width = display.Width();
    const int height = display.Height();
    display.FillWithNoise(11);
    display.FillRectangle(0, 0, width / 3, height / 4, 0xFF0000);
    display.FillRectangle(width / 3, height / 4, width / 3, height / 4, 0x00FF00);
    display.FillRectangle(width / 2, height / 2, width / 4, height / 3, 0x0000FF);
    display.FillRectangle(width - 7, 0, 7, height, 0xFFFF00);
    display.FillRectangle(0, height - 5, width, 5, 0x00FFFF);
    display.FillRectangle(width - 1, height - 1, 1, 1, 0xFFFFFF);
}

class ScreenEndToEndTest : public ::testing::Test {
  protected:
    // Display, picture, Host, an authenticated console; the screen is not
    // started yet.
    void StartWorld(int width, int height, uint32_t security_level) {
        display_ = screen::TestDisplay::Start(width, height);
        ASSERT_TRUE(display_) << "Xvfb did not start";
        DrawPicture(*display_);
        host_ = std::make_unique<ScreenTestHost>(QVN_BIN_DIR, security_level);
        ASSERT_TRUE(host_->Listening()) << host_->StandardError();
        console_ = ScreenConsole::Open(host_->Port(), host_->ConsoleKey());
        ASSERT_TRUE(console_);
        ASSERT_EQ(console_->EncipheredScreen(), security_level == 1);
    }

    // The 16 whole tiles a new capture run sends first, all at one depth;
    // that depth, or 0 when they did not come.
    int ReceiveFirstPass() {
        if (!console_->ReceiveBands(screen::kTileCount)) {
            return 0;
        }
        const std::vector<screen::ReceivedBand> bands = console_->Picture().Bands();
        const uint8_t code = bands[0].geometry.depth_code;
        for (const screen::ReceivedBand& band : bands) {
            if (band.geometry.depth_code != code) {
                return 0;
            }
        }
        return kDepthOfCode[code & 3];
    }

    void ExpectPictureIsTheScreen(int depth) {
        EXPECT_EQ(console_->Picture().Picture(), ColoursAfterWire(display_->ReadScreen(), depth));
        EXPECT_TRUE(console_->Picture().BeyondEdgesBlack());
    }

    std::unique_ptr<screen::TestDisplay> display_;
    std::unique_ptr<ScreenTestHost> host_;
    std::unique_ptr<ScreenConsole> console_;
};

TEST_F(ScreenEndToEndTest, ConsoleRebuildsTheScreenAtEveryDepth) {
    // 3, 2, 1, 0 ask for 32, 24, 16, 8 bits; 4 lets the Host choose. The
    // wide screen, with its edge tiles and padded 24-bit rows, goes through
    // them all.
    const struct {
        int width;
        uint32_t security_level;
        std::vector<uint8_t> depth_codes;
    } cases[] = {{1024, 0, {3}}, {1366, 1, {3, 2, 1, 0, 4}}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.width);
        console_.reset();
        host_.reset();
        StartWorld(test.width, 768, test.security_level);
        ASSERT_TRUE(console_->StartScreen());
        const int chosen = ReceiveFirstPass();
        ASSERT_NE(chosen, 0);
        ExpectPictureIsTheScreen(chosen);
        for (const uint8_t code : test.depth_codes) {
            SCOPED_TRACE(int{code});
            console_->StartNewPicture();
            ASSERT_TRUE(console_->SetColorDepth(code));
            const int depth = ReceiveFirstPass();
            ASSERT_NE(depth, 0);
            if (code < 4) {
                EXPECT_EQ(depth, kDepthOfCode[code]);
            }
            ExpectPictureIsTheScreen(depth);
        }
    }
}

TEST_F(ScreenEndToEndTest, OnePixelGivesOneRowAndAQuietScreenNothing) {
    StartWorld(1024, 768, 0);
    ASSERT_TRUE(console_->StartScreen());
    ASSERT_NE(ReceiveFirstPass(), 0);
    console_->StartNewPicture();
    ASSERT_TRUE(console_->SetColorDepth(3));
    ASSERT_EQ(ReceiveFirstPass(), 32);
    EXPECT_TRUE(console_->StaysQuiet(300));

    display_->FillRectangle(5, 191, 1, 1, 0x123456);  // bottom row of tile (0, 0)
    ASSERT_TRUE(console_->ReceiveBands(screen::kTileCount + 1));
    EXPECT_TRUE(console_->StaysQuiet(300));
    const screen::ReceivedBand band = console_->Picture().Bands().back();
    EXPECT_EQ(band.geometry.x, 0);
    EXPECT_EQ(band.geometry.y, 191);
    EXPECT_EQ(band.geometry.band_width, 256);
    EXPECT_EQ(band.geometry.band_height, 1);
    ExpectPictureIsTheScreen(32);
}

// A Host started before its display (a service at boot) streams the screen
// once the display is there, and again after it went away and came back.
TEST_F(ScreenEndToEndTest, ADisplayThatAppearsAfterTheHostIsStreamed) {
    const int number = 300 + int(getpid() % 600);
    setenv("DISPLAY", (":" + std::to_string(number)).c_str(), 1);
    host_ = std::make_unique<ScreenTestHost>(QVN_BIN_DIR, 0);
    ASSERT_TRUE(host_->Listening()) << host_->StandardError();
    console_ = ScreenConsole::Open(host_->Port(), host_->ConsoleKey());
    ASSERT_TRUE(console_);
    ASSERT_TRUE(console_->StartScreen());
    // One depth for every run, so that late bands of one run cannot be taken
    // for the next one's.
    ASSERT_TRUE(console_->SetColorDepth(3));
    EXPECT_TRUE(console_->StaysQuiet(300));

    display_ = screen::TestDisplay::StartOn(number, 1024, 768);
    ASSERT_TRUE(display_) << "Xvfb did not start";
    DrawPicture(*display_);
    ASSERT_EQ(ReceiveFirstPass(), 32);

    console_->StartNewPicture();
    ASSERT_TRUE(display_->RestartServer());
    DrawPicture(*display_);
    ASSERT_EQ(ReceiveFirstPass(), 32);
}

TEST_F(ScreenEndToEndTest, InputFromTheConsoleReachesTheDisplay) {
    StartWorld(1024, 768, 1);
    TestInputWindow window(*display_);
    ASSERT_TRUE(console_->StartScreen());

    ASSERT_TRUE(console_->SendInput(Records({{1, 512, 384}})));
    ASSERT_TRUE(console_->RoundTrip());
    const TestInputWindow::Point pointer = window.PointerPosition();
    EXPECT_EQ(pointer.x, 512);
    EXPECT_EQ(pointer.y, 384);

    // StopScreen lets go of a key the console left pressed.
    ASSERT_TRUE(console_->SendInput(Records({{128, 'A', 0}})));
    ASSERT_TRUE(console_->RoundTrip());
    const TestInputWindow::Event press = window.NextEvent();
    EXPECT_EQ(press.type, XCB_KEY_PRESS);
    ASSERT_TRUE(console_->StopScreen());
    ASSERT_TRUE(console_->RoundTrip());
    const TestInputWindow::Event release = window.NextEvent();
    EXPECT_EQ(release.type, XCB_KEY_RELEASE);
    EXPECT_EQ(release.detail, press.detail);

    ASSERT_TRUE(console_->StartScreen());
    ASSERT_TRUE(console_->SendInput(Records({{130, 3, 0}})));  // Ctrl+F12
    ASSERT_TRUE(console_->RoundTrip());
    EXPECT_TRUE(window.NoKeyDown());

    // A double click completed at once adds one click, a late one two.
    ASSERT_TRUE(console_->SendInput(Records({{1, 100, 100}, {2, 0, 0}, {4, 0, 0}, {130, 255, 0}})));
    ASSERT_TRUE(console_->RoundTrip());
    EXPECT_EQ(window.CountButtonPresses(), 2);
    ASSERT_TRUE(console_->SendInput(Records({{2, 0, 0}, {4, 0, 0}})));
    ASSERT_TRUE(console_->RoundTrip());
    std::this_thread::sleep_for(input::InputInjector::kDoubleClickTime);
    ASSERT_TRUE(console_->SendInput(Records({{130, 255, 0}})));
    ASSERT_TRUE(console_->RoundTrip());
    EXPECT_EQ(window.CountButtonPresses(), 3);

    // The end of the connection lets go as well.
    ASSERT_TRUE(console_->SendInput(Records({{128, 'B', 0}})));
    ASSERT_TRUE(console_->RoundTrip());
    EXPECT_EQ(window.NextEvent().type, XCB_KEY_PRESS);
    console_.reset();
    EXPECT_EQ(window.NextEvent(5000).type, XCB_KEY_RELEASE);
    EXPECT_TRUE(window.NoKeyDown());
}

}  // namespace
}  // namespace qvn::host
