/*
 * Tests drive TRemoteScreen_FRM through a RecordingScreenLink on a 64 x 48 remote screen. Solid
 * 32-bit bands are compressed and applied to the window, Qt key and mouse events are sent to it,
 * and the input the link records after a session Tick is compared with the expected records. The
 * fixture opens its window in control mode before each test. The ScreenMenu test builds the menu
 * on its own for two sets of Host facts.
 */
#include "admin/remote_screen_ui/remote_screen_form.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest/QTest>

#include "admin/remote_screen/testing/recording_screen_link.h"
#include "admin/remote_screen_ui/screen_menu.h"
#include "admin/screen/band_testing.h"
#include "common/protocol/message_header.h"

namespace qvn::admin {
namespace {

using testing::RecordingScreenLink;

// The remote size goes into every band's geometry, and the window is expected to take this size on
// its first image.
constexpr uint16_t kRemoteWidth = 64;
constexpr uint16_t kRemoteHeight = 48;
// In the frame's 0x00RRGGBB form, so it compares directly with FrameBuffer::Pixel and with grabbed
// pixels masked to 24 bits.
constexpr uint32_t kRed = 0x00FF0000;
constexpr uint32_t kKeysymA = 0x61;

// A 32-bit band of one colour at (x, y) of the 64 x 48 remote screen.
bool ApplySolidBand(TRemoteScreen_FRM& window, WindowRect band, uint32_t colour) {
    std::vector<uint8_t> rows;
    for (int pixel = 0; pixel < band.width * band.height; ++pixel) {
        // The bytes go in low octet first with a zero top octet, so kRed becomes 00 00 FF 00; the
        // band holds width * height * 4 bytes.
        rows.insert(rows.end(), {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), 0});
    }
    // Band position and size first, then the whole remote screen's size.
    const protocol::ScreenUpdateGeometry geometry{uint16_t(band.left),
                                                  uint16_t(band.top),
                                                  uint16_t(band.width),
                                                  uint16_t(band.height),
                                                  kRemoteWidth,
                                                  kRemoteHeight,
                                                  3};
    // The payload must be one complete zlib stream, as CompressBand makes it.
    return window.ApplyBand(geometry, admin::testing::CompressBand(rows));
}

void SendKey(QWidget& window, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers,
             uint32_t keysym = 0) {
    // The keysym goes in as the native virtual key, with zero scan code and native modifiers.
    QKeyEvent event(type, key, modifiers, 0, keysym, 0);
    QApplication::sendEvent(&window, &event);
}

class RemoteScreenForm : public ::testing::Test {
  protected:
    // The window stays hidden after Open until its first band arrives, as the first test checks.
    RemoteScreenForm() { window.Open(/*control=*/true); }

    // Tick is called directly instead of waiting for the 100 ms timer; the result is the last
    // batch the link recorded, or empty when none was sent.
    std::vector<InputRecord> TickBatch() {
        window.Session().Tick();
        const auto batches = link.InputBatches();
        return batches.empty() ? std::vector<InputRecord>{} : batches.back();
    }

    // Members initialise in declaration order: the link is made, then referenced, then moved into
    // the window, so `link` still reaches the object the window now owns.
    std::unique_ptr<RecordingScreenLink> owned_link = std::make_unique<RecordingScreenLink>();
    RecordingScreenLink& link = *owned_link;
    TRemoteScreen_FRM window{std::move(owned_link), {"lab-3", {2, false}, {}}};
};

// The band covers only x 32..63, y 0..23; the rest of the frame keeps the white fill from its
// resize, so (40, 10) is red and (10, 10) is white.
TEST_F(RemoteScreenForm, FirstImageShowsTheWholeScreenAndStartsControl) {
    EXPECT_FALSE(window.isVisible());
    ASSERT_TRUE(ApplySolidBand(window, {32, 0, 32, 24}, kRed));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(kRemoteWidth, kRemoteHeight));
    EXPECT_EQ(window.maximumSize(), QSize(kRemoteWidth, kRemoteHeight));
    EXPECT_EQ(window.windowTitle(), "lab-3 [Control mode]        Ctrl+F12 - Menu");

    const QImage picture = window.grab().toImage();
    EXPECT_EQ(picture.pixel(40, 10) & 0xFFFFFF, kRed);
    EXPECT_EQ(picture.pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(RemoteScreenForm, ClicksAndKeysTravelInControlModeOnly) {
    ASSERT_TRUE(ApplySolidBand(window, {0, 0, 64, 48}, kRed));
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(10, 20));
    SendKey(window, QEvent::KeyPress, Qt::Key_A, {}, kKeysymA);
    SendKey(window, QEvent::KeyRelease, Qt::Key_A, {}, kKeysymA);
    // One click yields three pointer records at (10, 20); each key press and release yields one
    // record.
    EXPECT_EQ(TickBatch(),
              (std::vector<InputRecord>{
                  {1, 10, 20}, {2, 10, 20}, {4, 10, 20}, {128, 'A', 0}, {255, 'A', 0}}));

    // Shift+F12 switches to view mode: the title changes, the cursor becomes forbidden, and later
    // clicks and keys leave nothing pending.
    SendKey(window, QEvent::KeyPress, Qt::Key_F12, Qt::ShiftModifier);
    EXPECT_EQ(window.windowTitle(), "lab-3 [View mode]        Ctrl+F12 - Menu");
    EXPECT_EQ(window.cursor().shape(), Qt::ForbiddenCursor);
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(10, 20));
    SendKey(window, QEvent::KeyPress, Qt::Key_A, {}, kKeysymA);
    EXPECT_TRUE(window.Session().Input().Pending().empty());
}

// Alt+F12 turns on stretching; at 32 x 24 the red band at x 32..63, y 0..23 maps to x 16..31, y
// 0..11, so (20, 5) is red while (5, 5) and (20, 18) stay white.
TEST_F(RemoteScreenForm, StretchingScalesTheFrameIntoTheClientArea) {
    ASSERT_TRUE(ApplySolidBand(window, {32, 0, 32, 24}, kRed));
    SendKey(window, QEvent::KeyPress, Qt::Key_F12, Qt::AltModifier);
    EXPECT_TRUE(window.Session().Modes().stretching);
    window.resize(32, 24);
    const QImage picture = window.grab().toImage();
    EXPECT_EQ(picture.pixel(20, 5) & 0xFFFFFF, kRed);
    EXPECT_EQ(picture.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(picture.pixel(20, 18) & 0xFFFFFF, 0xFFFFFFu);
}

// Two closes give one Closed signal, and StopScreen is the only message sent even with a key
// pending. A later band still reports success but is dropped, so pixel (0, 0) stays red.
TEST_F(RemoteScreenForm, ClosingSendsStopScreenOnceAndDropsLaterBands) {
    ASSERT_TRUE(ApplySolidBand(window, {0, 0, 64, 48}, kRed));
    SendKey(window, QEvent::KeyPress, Qt::Key_A, {}, kKeysymA);
    QSignalSpy closed(&window, &TRemoteScreen_FRM::Closed);
    window.close();
    window.close();
    EXPECT_EQ(closed.count(), 1);
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].type, protocol::kTypeStopScreen);
    EXPECT_TRUE(ApplySolidBand(window, {0, 0, 8, 8}, 0x0000FF00));
    EXPECT_EQ(window.Frame().Pixel(0, 0), kRed);
}

TEST_F(RemoteScreenForm, DamagedBandClosesTheWindow) {
    const protocol::ScreenUpdateGeometry geometry{0, 0, 8, 8, kRemoteWidth, kRemoteHeight, 3};
    const std::vector<uint8_t> garbage{1, 2, 3, 4};
    EXPECT_FALSE(window.ApplyBand(geometry, garbage));
    // The event loop runs once before Closing is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.Closing());
}

TEST(ScreenMenu, ShowsWhatTheHostAllowsAndMarksTheModes) {
    // Flattens the top menu and one level of submenus, collecting each item's text and the texts
    // of checked items.
    const auto labels_of = [](HostFacts host) {
        QMenu menu;
        FillScreenMenu(
            menu, host,
            {.full_screen = false, .control = true, .stretching = false, .depth_choice = 0});
        QStringList labels, marked;
        for (QAction* action : menu.actions()) {
            const QList<QAction*> inner =
                action->menu() ? action->menu()->actions() : QList<QAction*>{action};
            for (QAction* item : inner) {
                labels << item->text();
                if (item->isChecked()) {
                    marked << item->text();
                }
            }
        }
        return std::pair{labels, marked};
    };
    // Host facts {2, true} show Ctrl+Alt+Del and the 8-bit depth. The marks are the Auto depth,
    // control mode and window mode, matching the given modes with depth choice 0.
    const auto [nt_labels, nt_marked] = labels_of({2, true});
    EXPECT_TRUE(nt_labels.contains("Ctrl+Alt+Del "));
    EXPECT_TRUE(nt_labels.contains("8 bit  (256 colors)"));
    EXPECT_EQ(nt_marked,
              (QStringList{"Auto (most fast)", "Control mode\tShift+F12", "Window mode\tF12"}));
    const auto [nine_x_labels, nine_x_marked] = labels_of({1, false});
    EXPECT_FALSE(nine_x_labels.contains("Ctrl+Alt+Del "));
    EXPECT_FALSE(nine_x_labels.contains("Ctrl+Shift+Esc (Task Manager)"));
    EXPECT_FALSE(nine_x_labels.contains("8 bit  (256 colors)"));
}

}  // namespace
}  // namespace qvn::admin
