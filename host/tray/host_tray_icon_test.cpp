/*
 * Tests the tray class under Qt's offscreen platform. The two icon images must be compiled in and
 * differ, and Update must follow the connection count while the menu holds both items around one
 * separator.
 */
#include "host/tray/host_tray_icon.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>

namespace qvn::host {
namespace {

// The tray class without a tray: the offscreen platform needs no display.
class HostTrayIconTest : public ::testing::Test {
  protected:
    // QT_QPA_PLATFORM must be set before the QApplication is built. argc and argv are static
    // because QApplication keeps them for its whole lifetime.
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "host_tray_icon_test";
        static char* argv[] = {name, nullptr};
        application_ = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete application_;
        application_ = nullptr;
    }
    static QApplication* application_;
};
QApplication* HostTrayIconTest::application_ = nullptr;

TEST_F(HostTrayIconTest, IconsAreCompiledIn) {
    for (int resource : {kIconWithConnections, kIconWithoutConnections}) {
        EXPECT_FALSE(HostTrayIcon::IconImage(resource).isNull()) << resource;
    }
    EXPECT_NE(HostTrayIcon::IconImage(101).pixmap(32).toImage(),
              HostTrayIcon::IconImage(102).pixmap(32).toImage());
}

TEST_F(HostTrayIconTest, FollowsTheConnectionCountAndCarriesTheMenu) {
    size_t connections = 0;
    // The count lambda captures connections by reference, so each Update sees the value set just
    // before it.
    HostTrayIcon tray({[&] { return connections; }, {}});
    tray.Update();
    EXPECT_EQ(tray.ShownResource(), 102);
    EXPECT_TRUE(tray.TrayIcon().toolTip().startsWith("QVN-Host - "));
    // 63 bytes is the 64-byte tip field less its terminating zero.
    EXPECT_LE(tray.TrayIcon().toolTip().toUtf8().size(), 63);

    connections = 2;
    tray.Update();
    EXPECT_EQ(tray.ShownResource(), 101);

    const QList<QAction*> items = tray.Menu().actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "Current Connections");
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), "About QVN-Host");
    EXPECT_EQ(tray.TrayIcon().contextMenu(), &tray.Menu());
}

}  // namespace
}  // namespace qvn::host
