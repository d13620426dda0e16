// The screen window in the real qvn_admin program against a real qvn_host on
// the test display: the picture arrives, control mode starts with it, View
// switches the open window at once, pointer moves land on the Host's pixel, closing keeps the
// connection, and the next window of the Host takes the placement the closed one left.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QScreen>
#include <cstdlib>
#include <string>

#include "admin/app/admin_program.h"
#include "admin/app/testing/admin_test_world.h"
#include "admin/remote_screen_ui/remote_screen_form.h"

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

TEST(RemoteScreenEndToEnd, ControlViewCloseAndReopen) {
    HostUnderTest host;
    AdminFolders folders({{"lab-1", "127.0.0.1", host.Port()}});
    AdminProgram program;
    ASSERT_EQ(program.Start(), 0);
    DoubleClickRow(program.Window(), kFirstHost);
    ASSERT_TRUE(
        WaitUntil([&] { return program.Window().Grid()->StateText(kFirstHost) == "Connected"; }));

    program.Window().Grid()->selectRow(kFirstHost);
    program.Window().Action(MainAction::FullControl)->trigger();
    const QSize display = QGuiApplication::primaryScreen()->size();
    ASSERT_TRUE(WaitUntil([&] {
        TRemoteScreen_FRM* window = OpenScreenWindow();
        return window != nullptr && window->isVisible() &&
               window->Frame().Width() == display.width() &&
               window->Frame().Height() == display.height() && window->Session().ControlActive();
    }));
    TRemoteScreen_FRM* window = OpenScreenWindow();
    EXPECT_TRUE(window->windowTitle().startsWith("lab-1 [Control mode]"));
    // Five moves make one move record; the Host's pointer lands on the remote
    // pixel (the Host's screen is this display), stretched or not.
    MoveFiveTimes(*window, QPoint(37, 23));
    EXPECT_TRUE(WaitUntil([] { return PointerNear(QPoint(37, 23)); })) << Describe(QCursor::pos());
    window->showNormal();
    window->Session().SetStretching(true);
    window->resize(display.width() / 2, display.height() / 2);
    ASSERT_TRUE(WaitUntil([&] { return window->width() == display.width() / 2; }));
    MoveFiveTimes(*window, QPoint(50, 40));
    EXPECT_TRUE(WaitUntil([] { return PointerNear(QPoint(100, 80)); })) << Describe(QCursor::pos());
    window->Session().SetStretching(false);

    // View after Control switches the open window at once.
    program.Window().Action(MainAction::ViewScreen)->trigger();
    EXPECT_EQ(OpenScreenWindow(), window);
    EXPECT_TRUE(window->windowTitle().startsWith("lab-1 [View mode]"));
    EXPECT_FALSE(window->Session().ControlActive());
    const int narrower = window->width() - 40;
    window->resize(narrower, window->height() - 30);
    ASSERT_TRUE(WaitUntil([&] { return window->width() == narrower; }));
    const WindowPlacement left_behind = window->Placement();

    window->close();
    ASSERT_TRUE(WaitUntil([&] { return OpenScreenWindow() == nullptr; }));
    EXPECT_EQ(program.Window().Grid()->StateText(kFirstHost), "Connected");

    program.Window().Action(MainAction::ViewScreen)->trigger();
    ASSERT_TRUE(WaitUntil([&] {
        TRemoteScreen_FRM* reopened = OpenScreenWindow();
        return reopened != nullptr && reopened->isVisible();
    }));
    TRemoteScreen_FRM* reopened = OpenScreenWindow();
    EXPECT_TRUE(reopened->windowTitle().startsWith("lab-1 [View mode]"));
    EXPECT_EQ(reopened->frameGeometry().width(), left_behind.width);
    EXPECT_EQ(reopened->frameGeometry().height(), left_behind.height);
}

}  // namespace
}  // namespace qvn::admin::testing
