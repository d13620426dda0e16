// The screen window in the real qvn_admin program against a real qvn_host.
// On the test display: the picture arrives, control mode starts with it, View
// switches the open window at once, pointer moves land on the Host's pixel,
// closing keeps the connection, and the next window of the Host takes the
// placement the closed one left, also when its connection ended. With the
// Host on an X server of its own: the window shows the Host's screen pixel
// for pixel, and real clicks and keys on the Admin's display reach an X client
// on the Host's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "admin/app/admin_program.h"
#include "admin/app/testing/admin_test_world.h"
#include "admin/remote_screen_ui/remote_screen_form.h"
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

// Connects to the first Host with a double click on its row.
bool ConnectFirstHost(AdminProgram& program) {
    DoubleClickRow(program.Window(), kFirstHost);
    return WaitUntil([&] { return program.Window().Grid()->StateText(kFirstHost) == "Connected"; });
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
        if (!ConnectFirstHost(program_)) {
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

    ASSERT_TRUE(ConnectFirstHost(program_));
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
    HostOnItsOwnDisplay() {
        const std::string admin_display = TestDisplayName();
        // Start points DISPLAY at the new server, where the Host is started.
        display_ = screen::TestDisplay::Start(kHostWidth, kHostHeight);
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

// Real input on the Admin's display, as a user's mouse and keyboard make it.
bool RunXdotool(const std::string& arguments) {
    const std::string command = "DISPLAY=" + TestDisplayName() + " xdotool " + arguments;
    return std::system(command.c_str()) == 0;
}

void ClickAt(QWidget& window, QPoint at) {
    const QPoint global = window.mapToGlobal(at);
    EXPECT_TRUE(RunXdotool("mousemove --sync " + std::to_string(global.x()) + " " +
                           std::to_string(global.y()) + " click 1"));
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
    if (std::system("command -v xdotool > /dev/null") != 0) {
        GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh installs it)";
    }
    HostOnItsOwnDisplay host;
    ASSERT_TRUE(host.Started());
    AdminFolders folders({{"lab-1", "127.0.0.1", host.Port()}});
    AdminProgram program;
    ASSERT_EQ(program.Start(), 0);
    ASSERT_TRUE(ConnectFirstHost(program));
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
    EXPECT_TRUE(RunXdotool("key q"));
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

}  // namespace
}  // namespace qvn::admin::testing
