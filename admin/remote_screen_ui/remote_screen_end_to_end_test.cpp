// The screen window in the real qvn_admin program against a real qvn_host.
// On the test display: the picture arrives, control mode starts with it, View
// switches the open window at once, pointer moves land on the Host's pixel,
// closing keeps the connection, and the next window of the Host takes the
// placement the closed one left, also when its connection ended. With the
// Host on an X server of its own: the window shows the Host's screen pixel
// for pixel, and real clicks and keys on the Admin's display reach an X client
// on the Host's; the real program driven by real X input alone, also under a
// window manager.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "admin/app/admin_program.h"
#include "admin/app/testing/admin_test_world.h"
#include "admin/remote_screen_ui/remote_screen_form.h"
#include "admin/remote_screen_ui/testing/xdotool_testing.h"
#include "host/input/test_input_window.h"
#include "host/screen/test_display.h"

namespace qvn::admin::testing {
namespace {

constexpr int kFirstHost = kFirstHostRow;

TRemoteScreen_FRM* OpenScreenWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<TRemoteScreen_FRM*>(widget);
        if (window != nullptr && !window->Closing()) {
            return window;
        }
    }
    return nullptr;
}

void MoveFiveTimes(QWidget& window, QPoint at) {
    for (int move = 0; move < 5; ++move) {
        QMouseEvent event(QEvent::MouseMove, at, window.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&window, &event);
    }
}

// The Host maps a pixel to the absolute range and back: allow one pixel.
bool PointerNear(QPoint target) {
    const QPoint difference = QCursor::pos() - target;
    return std::abs(difference.x()) <= 1 && std::abs(difference.y()) <= 1;
}

std::string Describe(QPoint point) {
    return std::to_string(point.x()) + "," + std::to_string(point.y());
}

// Opens the first Host's window with the action and waits until it shows the
// whole remote screen, in control after Control; nullptr when it does not.
TRemoteScreen_FRM* OpenFirstHostWindow(AdminProgram& program, MainAction action, QSize remote) {
    program.Window().Grid()->selectRow(kFirstHost);
    program.Window().Action(action)->trigger();
    const bool shown = WaitUntil([&] {
        TRemoteScreen_FRM* window = OpenScreenWindow();
        return window != nullptr && window->isVisible() &&
               window->Frame().Width() == remote.width() &&
               window->Frame().Height() == remote.height() &&
               window->Session().ControlActive() == (action == MainAction::FullControl);
    });
    return shown ? OpenScreenWindow() : nullptr;
}

// Admin and Host on the test display.
class RemoteScreenEndToEnd : public ::testing::Test {
  protected:
    // Starts the program, connects to the Host and opens its window.
    TRemoteScreen_FRM* ConnectAndOpen(MainAction action) {
        EXPECT_EQ(program_.Start(), 0);
        if (!ConnectRow(program_.Window(), kFirstHost)) {
            return nullptr;
        }
        return OpenFirstHostWindow(program_, action, DisplaySize());
    }
    static QSize DisplaySize() { return QGuiApplication::primaryScreen()->size(); }

    HostUnderTest host_;
    AdminFolders folders_{{{"lab-1", "127.0.0.1", host_.Port()}}};
    AdminProgram program_;
};

TEST_F(RemoteScreenEndToEnd, ControlViewCloseAndReopen) {
    TRemoteScreen_FRM* window = ConnectAndOpen(MainAction::FullControl);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->windowTitle().startsWith("lab-1 [Control mode]"));
    // Five moves make one move record; the Host's pointer lands on the remote
    // pixel (the Host's screen is this display), stretched or not.
    MoveFiveTimes(*window, QPoint(37, 23));
    EXPECT_TRUE(WaitUntil([] { return PointerNear(QPoint(37, 23)); })) << Describe(QCursor::pos());
    window->showNormal();
    window->Session().SetStretching(true);
    window->resize(DisplaySize().width() / 2, DisplaySize().height() / 2);
    ASSERT_TRUE(WaitUntil([&] { return window->width() == DisplaySize().width() / 2; }));
    MoveFiveTimes(*window, QPoint(50, 40));
    EXPECT_TRUE(WaitUntil([] { return PointerNear(QPoint(100, 80)); })) << Describe(QCursor::pos());
    window->Session().SetStretching(false);

    // View after Control switches the open window at once.
    program_.Window().Action(MainAction::ViewScreen)->trigger();
    EXPECT_EQ(OpenScreenWindow(), window);
    EXPECT_TRUE(window->windowTitle().startsWith("lab-1 [View mode]"));
    EXPECT_FALSE(window->Session().ControlActive());
    const int narrower = window->width() - 40;
    window->resize(narrower, window->height() - 30);
    ASSERT_TRUE(WaitUntil([&] { return window->width() == narrower; }));
    const WindowPlacement left_behind = window->Placement();

    window->close();
    ASSERT_TRUE(WaitUntil([&] { return OpenScreenWindow() == nullptr; }));
    EXPECT_EQ(program_.Window().Grid()->StateText(kFirstHost), "Connected");

    TRemoteScreen_FRM* reopened =
        OpenFirstHostWindow(program_, MainAction::ViewScreen, DisplaySize());
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(reopened->windowTitle().startsWith("lab-1 [View mode]"));
    EXPECT_EQ(reopened->frameGeometry().width(), left_behind.width);
    EXPECT_EQ(reopened->frameGeometry().height(), left_behind.height);
}

// A window that ends with its connection leaves its placement for the Host's
// next window, as a closed one does.
TEST_F(RemoteScreenEndToEnd, ConnectionEndKeepsThePlacement) {
    TRemoteScreen_FRM* window = ConnectAndOpen(MainAction::ViewScreen);
    ASSERT_NE(window, nullptr);
    window->showNormal();
    window->setGeometry(30, 40, 400, 300);
    window->Session().SetStretching(true);
    ASSERT_TRUE(WaitUntil([&] { return window->width() == 400 && window->height() == 300; }));
    const WindowPlacement left_behind = window->Placement();

    program_.Window().Action(MainAction::Disconnect)->trigger();
    ASSERT_TRUE(WaitUntil(
        [&] { return program_.Window().Grid()->StateText(kFirstHost) == "Disconnected"; }));
    ASSERT_EQ(OpenScreenWindow(), nullptr);

    ASSERT_TRUE(ConnectRow(program_.Window(), kFirstHost));
    TRemoteScreen_FRM* reopened =
        OpenFirstHostWindow(program_, MainAction::ViewScreen, DisplaySize());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->frameGeometry(),
              QRect(left_behind.left, left_behind.top, left_behind.width, left_behind.height));
    EXPECT_TRUE(reopened->Session().Modes().stretching);
}

constexpr int kHostWidth = 640;
constexpr int kHostHeight = 480;
constexpr int kThirtyTwoBitsItem = 1034;
constexpr xcb_keysym_t kKeysymQ = 'q';

// A real qvn_host on an X server of its own, beside the Admin's display.
class HostOnItsOwnDisplay {
  public:
    HostOnItsOwnDisplay(int width, int height) {
        const std::string admin_display = TestDisplayName();
        // Start points DISPLAY at the new server, where the Host is started.
        display_ = screen::TestDisplay::Start(width, height);
        if (display_ != nullptr) {
            host_ = std::make_unique<HostUnderTest>();
        }
        setenv("DISPLAY", admin_display.c_str(), 1);
    }
    bool Started() const { return host_ != nullptr; }
    screen::TestDisplay& Display() { return *display_; }
    uint16_t Port() const { return host_->Port(); }

  private:
    std::unique_ptr<screen::TestDisplay> display_;
    std::unique_ptr<HostUnderTest> host_;
};

// What the Admin's X server shows in the window, as 0xRRGGBB row by row.
std::vector<uint32_t> ShownPicture(QWidget& window) {
    const QImage image =
        window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            pixels.push_back(image.pixel(x, y) & 0xFFFFFFu);
        }
    }
    return pixels;
}

void ClickAtScreen(QPoint global) {
    Xdotool(TestDisplayName(), "mousemove --sync " + std::to_string(global.x()) + " " +
                                   std::to_string(global.y()) + " click 1");
}

void ClickAt(QWidget& window, QPoint at) {
    ClickAtScreen(window.mapToGlobal(at));
}

// The keysym a keycode of the Host's server types without modifiers.
xcb_keysym_t KeysymOf(screen::TestDisplay& display, xcb_keycode_t keycode) {
    xcb_connection_t* connection = display.Connection();
    screen::XReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, keycode, 1), nullptr));
    if (!mapping || xcb_get_keyboard_mapping_keysyms_length(mapping.get()) == 0) {
        return 0;
    }
    return xcb_get_keyboard_mapping_keysyms(mapping.get())[0];
}

// Keeps the Admin's event loop running while the Host's X client waits for
// an event of this type.
input::TestInputWindow::Event AwaitHostEvent(input::TestInputWindow& recorder, uint8_t type) {
    input::TestInputWindow::Event found;
    WaitUntil([&] {
        for (auto event = recorder.NextEvent(0); event.type != 0; event = recorder.NextEvent(0)) {
            if (event.type == type) {
                found = event;
                return true;
            }
        }
        return false;
    });
    return found;
}

TEST(RemoteScreenOnTwoDisplays, ShowsTheHostsPictureAndTakesRealInput) {
    if (!XdotoolInstalled()) {
        GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh installs it)";
    }
    HostOnItsOwnDisplay host(kHostWidth, kHostHeight);
    ASSERT_TRUE(host.Started());
    AdminFolders folders({{"lab-1", "127.0.0.1", host.Port()}});
    AdminProgram program;
    ASSERT_EQ(program.Start(), 0);
    ASSERT_TRUE(ConnectRow(program.Window(), kFirstHost));
    TRemoteScreen_FRM* window =
        OpenFirstHostWindow(program, MainAction::FullControl, QSize(kHostWidth, kHostHeight));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->size(), QSize(kHostWidth, kHostHeight));

    // At 32 bits the picture is exact.
    window->Session().RunMenuItem(kThirtyTwoBitsItem, HostFacts{});
    host.Display().FillWithNoise(13);
    const std::vector<uint32_t> host_screen = host.Display().ReadScreen();
    EXPECT_TRUE(WaitUntil([&] { return ShownPicture(*window) == host_screen; }))
        << "the window does not show the Host's screen";

    // A click lands on the Host's pixel, unstretched and stretched; a typed
    // key reaches the X client there.
    input::TestInputWindow recorder(host.Display());
    ClickAt(*window, QPoint(37, 23));
    EXPECT_EQ(AwaitHostEvent(recorder, XCB_BUTTON_PRESS).detail, 1);
    input::TestInputWindow::Point pointer = recorder.PointerPosition();
    EXPECT_NEAR(pointer.x, 37, 1);
    EXPECT_NEAR(pointer.y, 23, 1);
    Xdotool(TestDisplayName(), "key q");
    const input::TestInputWindow::Event key = AwaitHostEvent(recorder, XCB_KEY_PRESS);
    EXPECT_EQ(KeysymOf(host.Display(), key.detail), kKeysymQ);

    window->Session().SetStretching(true);
    window->resize(kHostWidth / 2, kHostHeight / 2);
    ASSERT_TRUE(WaitUntil([&] { return window->width() == kHostWidth / 2; }));
    ClickAt(*window, QPoint(50, 40));
    EXPECT_EQ(AwaitHostEvent(recorder, XCB_BUTTON_PRESS).detail, 1);
    pointer = recorder.PointerPosition();
    EXPECT_NEAR(pointer.x, 100, 1);
    EXPECT_NEAR(pointer.y, 80, 1);
}

std::string TitleOf(const std::string& window) {
    return Xdotool(TestDisplayName(), "getwindowname " + window);
}

QRect GeometryOf(const std::string& window) {
    std::map<std::string, int> values;
    std::istringstream lines(Xdotool(TestDisplayName(), "getwindowgeometry --shell " + window));
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) {
            values[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
        }
    }
    return {values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}

// What the Admin's X server shows in that rectangle of its screen.
std::vector<uint32_t> ShownOnScreen(QRect area) {
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            pixels.push_back(image.pixel(x, y) & 0xFFFFFFu);
        }
    }
    return pixels;
}

// The real qvn_admin in a process of its own on the Admin's display, driven
// only by real X input: open the Host's window from the grid, switch to
// control, pick 32 bits in the Ctrl+F12 menu, click and type, stretch it in
// full screen, back to the window and to view, and close it from the menu.
TEST(RemoteScreenAsAUser, DrivesTheRealProgramWithRealInput) {
    if (!XdotoolInstalled()) {
        GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh installs it)";
    }
    // Larger than the Admin's screen, so that F12 may go full screen. Red and
    // blue quarters at the top: stretched, the full screen shows blue where
    // unstretched it shows red.
    const QSize admin_screen = QGuiApplication::primaryScreen()->size();
    const QSize remote = admin_screen * 5 / 4;
    HostOnItsOwnDisplay host(remote.width(), remote.height());
    ASSERT_TRUE(host.Started());
    host.Display().FillWithNoise(29);
    host.Display().FillRectangle(0, 0, remote.width() / 2, remote.height() / 2, 0xFF0000);
    host.Display().FillRectangle(remote.width() / 2, 0, remote.width() / 2, remote.height() / 2,
                                 0x0000FF);
    const std::vector<uint32_t> host_screen = host.Display().ReadScreen();
    AdminFolders folders({{"lab-1", "127.0.0.1", host.Port()}});
    host::testing::HostProcess admin(QVN_BIN_DIR "/qvn_admin", folders.DataPath("stderr"), {});
    const std::string window = OpenScreenWindowWithKeys(TestDisplayName(), "lab-1");
    ASSERT_FALSE(window.empty()) << "F3 opened no screen window";
    EXPECT_TRUE(WaitUntil([&] { return TitleOf(window).starts_with("lab-1 [View mode]"); }));
    Xdotool(TestDisplayName(), "key shift+F12");
    EXPECT_TRUE(WaitUntil([&] { return TitleOf(window).starts_with("lab-1 [Control mode]"); }));

    // Ctrl+F12, Color Depth, 32 bit (its last item): what the window shows
    // of the Host's screen, its scroll bars aside, is exact.
    EXPECT_TRUE(ChooseFromScreenMenu(TestDisplayName(), "Down Down Down Down Right Up Return"));
    constexpr int kScrollBarRoom = 24;
    QRect placed;
    EXPECT_TRUE(WaitUntil([&] {
        placed = GeometryOf(window);
        const QRect seen(placed.topLeft(), placed.size() - QSize(kScrollBarRoom, kScrollBarRoom));
        const std::vector<uint32_t> shown = ShownOnScreen(seen);
        for (int y = 0; y < seen.height(); ++y) {
            const auto row = host_screen.begin() + y * remote.width();
            if (!std::equal(row, row + seen.width(), shown.begin() + y * seen.width())) {
                return false;
            }
        }
        return seen.width() > 0 && seen.height() > 0;
    })) << "the window does not show the Host's screen";

    input::TestInputWindow recorder(host.Display());
    ClickAtScreen(placed.topLeft() + QPoint(37, 23));
    EXPECT_EQ(AwaitHostEvent(recorder, XCB_BUTTON_PRESS).detail, 1);
    const input::TestInputWindow::Point pointer = recorder.PointerPosition();
    EXPECT_NEAR(pointer.x, 37, 1);
    EXPECT_NEAR(pointer.y, 23, 1);
    Xdotool(TestDisplayName(), "key q");
    EXPECT_EQ(KeysymOf(host.Display(), AwaitHostEvent(recorder, XCB_KEY_PRESS).detail), kKeysymQ);

    // Ctrl+F12, Image Stretching (the last item), then F12: the whole screen
    // shows the Host's screen stretched. F12 goes back to the window (of the
    // same size here), and Alt+F12 stops the stretching.
    EXPECT_TRUE(ChooseFromScreenMenu(TestDisplayName(), "Up Return"));
    Xdotool(TestDisplayName(), "key F12");
    const QRect whole_screen(QPoint(0, 0), admin_screen);
    EXPECT_TRUE(WaitUntil([&] { return GeometryOf(window) == whole_screen; }));
    const QRect blue_when_stretched(admin_screen.width() / 2 + 60, 20, 1, 1);
    EXPECT_TRUE(WaitUntil([&] { return ShownOnScreen(blue_when_stretched).at(0) == 0x0000FF; }))
        << "the full screen is not stretched";
    Xdotool(TestDisplayName(), "key --delay 100 F12 alt+F12");
    EXPECT_TRUE(WaitUntil([&] { return ShownOnScreen(blue_when_stretched).at(0) == 0xFF0000; }))
        << "the window is still stretched";

    // In view mode a click stays in the Admin.
    Xdotool(TestDisplayName(), "key shift+F12");
    EXPECT_TRUE(WaitUntil([&] { return TitleOf(window).starts_with("lab-1 [View mode]"); }));
    ClickAtScreen(GeometryOf(window).topLeft() + QPoint(60, 60));
    EXPECT_EQ(recorder.CountButtonPresses(), 0);

    // Ctrl+F12, Close (the first item): the window goes, the program stays.
    EXPECT_TRUE(ChooseFromScreenMenu(TestDisplayName(), "Down Return"));
    EXPECT_TRUE(
        WaitUntil([] { return FindWindowByTitle(TestDisplayName(), "^lab-1 \\[").empty(); }));
    EXPECT_FALSE(FindWindowByTitle(TestDisplayName(), "Admin Module").empty());
}

// A window manager on the Admin's display, openbox with its own defaults
// (Alt+F4 closes the focused window), its home in `home`; stopped when dropped.
class WindowManager {
  public:
    explicit WindowManager(const std::string& home) {
        manager_ = std::make_unique<host::testing::HostProcess>(
            "/usr/bin/env", home + "/openbox-stderr",
            std::vector<std::string>{"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                                     "XDG_CACHE_HOME=" + home + "/cache", "/usr/bin/openbox",
                                     "--sm-disable"});
    }
    // True once it manages the display.
    bool Running() const {
        const std::string check = "DISPLAY=" + TestDisplayName() +
                                  " xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null"
                                  " | grep -q 'window id'";
        return WaitUntil([&] { return std::system(check.c_str()) == 0; });
    }

  private:
    std::unique_ptr<host::testing::HostProcess> manager_;
};

// Waits, handling events, for the Host's X client to get a press of the key.
bool HostGetsKey(screen::TestDisplay& display, input::TestInputWindow& recorder,
                 xcb_keysym_t keysym) {
    return WaitUntil([&] {
        for (auto event = recorder.NextEvent(0); event.type != 0; event = recorder.NextEvent(0)) {
            if (event.type == XCB_KEY_PRESS && KeysymOf(display, event.detail) == keysym) {
                return true;
            }
        }
        return false;
    });
}

// Under a window manager: in control mode the window's keyboard grab takes
// Alt+F4 past the manager to the Host; in view mode Alt+F4 closes the window.
TEST(RemoteScreenAsAUser, AltF4GoesToTheHostInControlAndClosesInView) {
    if (!XdotoolInstalled() || access("/usr/bin/openbox", X_OK) != 0) {
        GTEST_SKIP() << "xdotool or openbox is not installed (scripts/setup.sh installs them)";
    }
    constexpr xcb_keysym_t kKeysymF4 = 0xFFC1;
    HostOnItsOwnDisplay host(kHostWidth, kHostHeight);
    ASSERT_TRUE(host.Started());
    AdminFolders folders({{"lab-1", "127.0.0.1", host.Port()}});
    WindowManager manager(folders.DataPath(""));
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    host::testing::HostProcess admin(QVN_BIN_DIR "/qvn_admin", folders.DataPath("stderr"), {});
    const std::string window = OpenScreenWindowWithKeys(TestDisplayName(), "lab-1");
    ASSERT_FALSE(window.empty()) << "F3 opened no screen window";
    input::TestInputWindow recorder(host.Display());

    Xdotool(TestDisplayName(), "key shift+F12");
    EXPECT_TRUE(WaitUntil([&] { return TitleOf(window).starts_with("lab-1 [Control mode]"); }));
    Xdotool(TestDisplayName(), "key alt+F4");
    EXPECT_TRUE(HostGetsKey(host.Display(), recorder, kKeysymF4));
    EXPECT_FALSE(FindWindowByTitle(TestDisplayName(), "^lab-1 \\[").empty());

    Xdotool(TestDisplayName(), "key shift+F12");
    EXPECT_TRUE(WaitUntil([&] { return TitleOf(window).starts_with("lab-1 [View mode]"); }));
    Xdotool(TestDisplayName(), "key alt+F4");
    EXPECT_TRUE(
        WaitUntil([] { return FindWindowByTitle(TestDisplayName(), "^lab-1 \\[").empty(); }));
    EXPECT_FALSE(FindWindowByTitle(TestDisplayName(), "Admin Module").empty());
}

}  // namespace
}  // namespace qvn::admin::testing
