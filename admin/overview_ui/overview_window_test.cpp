/*
 * Checks that an OverviewWindow stays in step with its MainWindow's host grid. The fixture puts
 * four connected hosts in the grid but only three of them in the overview, each tile backed by a
 * solid-colour frame, so a tile's index differs from its host's grid row. The tests drive the tile
 * view with real mouse events and read back grid selection, tile pixels, emitted signals and the
 * saved contact sheet. They cover selection and marks, the pop-up menu and activation, thumbnail
 * scaling and refresh, reflow and zoom, host removal, and the sheet file.
 */
#include "admin/overview_ui/overview_window.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "admin/overview/testing/solid_frame_testing.h"
#include "admin/ui/main_window.h"

namespace qvn::admin {
namespace {

using testing::SolidFrame;

// Four Hosts in the grid (rows 2 to 5); rows 2, 3 and 5 are connected and
// shown in the overview.
class OverviewWindowTest : public ::testing::Test {
  protected:
    // Row 4 (lab-3) is in the grid but gets no tile, so tiles 0, 1 and 2 stand for grid rows 2, 3
    // and 5.
    OverviewWindowTest() {
        for (const char* name : {"lab-1", "lab-2", "lab-3", "lab-4"}) {
            window_.Grid()->AppendHost(name, HostState::Connected, "Connected");
        }
        overview_.SetHosts({{&frames_[0], 2, "lab-1", HostState::Connected, &frames_[0]},
                            {&frames_[1], 3, "lab-2", HostState::Connected, &frames_[1]},
                            {&frames_[2], 5, "lab-4", HostState::Connected, &frames_[2]}});
        // The window must be exposed before the tests start, so that the layout exists and grab()
        // paints real pixels.
        overview_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&overview_));
    }

    // Clicks the middle of a tile's frame. The tile is chosen by its index in the layout, not by
    // its grid row.
    void Click(int tile, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = {}) {
        const WindowRect& frame = overview_.Layout().tiles[size_t(tile)].frame;
        QTest::mouseClick(overview_.TileView(), button, modifiers,
                          QPoint(frame.left + frame.width / 2, frame.top + frame.height / 2));
    }

    // The colour behind a tile's name, left of the text: the mark colour
    // when the tile shows as selected.
    QRgb NameBackground(int tile) {
        // Samples one pixel inside the top-left corner of the name rectangle from a fresh grab of
        // the whole tile view.
        const WindowRect& name = overview_.Layout().tiles[size_t(tile)].name;
        return overview_.TileView()->grab().toImage().pixel(name.left + 1, name.top + 1);
    }

    std::vector<int> GridSelection() { return window_.Grid()->Selection().SelectedHostRows(); }

    MainWindow window_;
    // These are a 4:3, a 16:9 and another 4:3 screen in red, green and blue, so each tile's
    // picture can be told apart by colour.
    FrameBuffer frames_[3] = {SolidFrame(1024, 768, 0xFF0000), SolidFrame(1920, 1080, 0x00FF00),
                              SolidFrame(800, 600, 0x0000FF)};
    // The tests below see 240 as the first thumbnail's width.
    OverviewWindow overview_{window_, 240};
};

TEST_F(OverviewWindowTest, SelectionInTheOverviewAndMarksInTheGridStayOne) {
    const QRgb mark = qRgb(151, 203, 255);
    // A plain click selects only the host of tile 0 (row 2) and makes that row current in the
    // grid.
    Click(0);
    EXPECT_EQ(GridSelection(), (std::vector<int>{2}));
    EXPECT_EQ(window_.Grid()->CurrentGridRow(), 2);
    // Ctrl adds to the selection; tile 2 is lab-4, so row 5 is added, not row 3.
    Click(2, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(GridSelection(), (std::vector<int>{2, 5}));
    EXPECT_TRUE(window_.Grid()->Selection().IsMarked(5));
    EXPECT_EQ(overview_.SelectedRows(), GridSelection());
    EXPECT_EQ(NameBackground(0), mark);
    EXPECT_NE(NameBackground(1), mark);
    EXPECT_EQ(NameBackground(2), mark);

    // Marks set in the grid show in the overview.
    window_.Grid()->SelectAllHosts();
    // The grid's select-all also takes row 4, which has no tile, so SelectedRows reports grid rows
    // rather than tiles.
    EXPECT_EQ(overview_.SelectedRows(), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(NameBackground(1), mark);
    // A plain click replaces the whole selection, so tile 1 loses its mark.
    Click(0);
    EXPECT_NE(NameBackground(1), mark);

    // A right click on an unmarked tile takes the grid's rule (it alone is
    // selected) and opens the grid's pop-up menu.
    Click(2, Qt::RightButton);
    // The context-menu request is sent as its own event after the click, and the selection made by
    // the right click decides what the menu acts on.
    QContextMenuEvent menu_event(QContextMenuEvent::Mouse, QPoint(20, 20), QPoint(20, 20));
    QApplication::sendEvent(overview_.TileView(), &menu_event);
    EXPECT_EQ(GridSelection(), (std::vector<int>{5}));
    EXPECT_TRUE(window_.GridPopupMenu()->isVisible());
    // Hidden again so the open menu does not sit over the double click below.
    window_.GridPopupMenu()->hide();

    QSignalSpy activated(&overview_, &OverviewWindow::HostActivated);
    const WindowRect& second = overview_.Layout().tiles[1].frame;
    // Double-clicking 10 pixels inside tile 1 must emit HostActivated once, carrying grid row 3.
    QTest::mouseDClick(overview_.TileView(), Qt::LeftButton, {},
                       QPoint(second.left + 10, second.top + 10));
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 3);
}

TEST_F(OverviewWindowTest, TilesFillTheWidthAndShowTheirScreensAtTheZoomWhenChanged) {
    // Thumbnails are scaled after the window shows, so this waits until the last one exists.
    ASSERT_TRUE(QTest::qWaitFor([&] { return overview_.Thumbnail(2).Width() > 0; }, 2000));
    EXPECT_EQ(overview_.Thumbnail(0).Width(), 240);
    EXPECT_EQ(overview_.Thumbnail(0).Pixel(10, 10), 0xFF0000u);
    // The 1920x1080 frame fitted into a 240-wide 4:3 box gives 240 * 1080 / 1920 = 135 rows, not
    // the box's 180.
    EXPECT_EQ(overview_.Thumbnail(1).Height(), 135);  // 16:9 in a 4:3 box
    EXPECT_EQ(overview_.Thumbnail(2).Pixel(100, 100), 0x0000FFu);

    // The frame's pixels change without notice; 300 ms later the old picture is still shown.
    frames_[0] = SolidFrame(1024, 768, 0x123456);
    QTest::qWait(300);
    EXPECT_EQ(overview_.Thumbnail(0).Pixel(10, 10), 0xFF0000u);  // nobody said it changed
    // The frame's address tells the window which tile to rescale.
    overview_.FrameChanged(&frames_[0]);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return overview_.Thumbnail(0).Pixel(10, 10) == 0x123456u; }, 2000));

    // The tiles fill the window's width, and flow again when it changes.
    EXPECT_EQ(overview_.Layout().columns, 3);
    // At 400 pixels wide only one 240-wide tile fits in a row.
    overview_.resize(400, 600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return overview_.Layout().columns == 1; }, 2000));

    QSignalSpy zoomed(&overview_, &OverviewWindow::ZoomChanged);
    // A zoom of 900 is announced once as 640, and the tile picture and thumbnail both take that
    // width.
    overview_.SetZoom(900);
    ASSERT_EQ(zoomed.count(), 1);
    EXPECT_EQ(zoomed.at(0).at(0).toInt(), 640);
    EXPECT_EQ(overview_.Layout().tiles[0].picture.width, 640);
    EXPECT_EQ(overview_.Thumbnail(0).Width(), 640);

    // Hosts that go lose their tiles; those that stay keep their pictures.
    overview_.SetHosts({{&frames_[2], 5, "lab-4", HostState::Connected, &frames_[2]}});
    ASSERT_EQ(overview_.Layout().tiles.size(), 1u);
    EXPECT_EQ(overview_.Thumbnail(0).Pixel(10, 10), 0x0000FFu);
}

TEST_F(OverviewWindowTest, TheContactSheetHoldsEveryTile) {
    QTemporaryDir folder;
    const std::string path = folder.filePath("room.png").toStdString();
    // 0 means the sheet was written.
    ASSERT_EQ(overview_.SaveContactSheet(path), 0);
    const QImage sheet(QString::fromStdString(path));
    // The sheet is exactly the size of the layout's content area.
    ASSERT_EQ(sheet.width(), overview_.Layout().content.width);
    ASSERT_EQ(sheet.height(), overview_.Layout().content.height);
    const WindowRect& third = overview_.Layout().tiles[2].picture;
    // Tile rectangles are in content coordinates, so they index the sheet directly; 50 pixels in
    // lands inside the blue third picture.
    EXPECT_EQ(sheet.pixel(third.left + 50, third.top + 50), qRgb(0, 0, 255));
    // A path into a folder that does not exist must fail with a non-zero result.
    EXPECT_NE(overview_.SaveContactSheet(folder.filePath("missing/room.png").toStdString()), 0);
}

}  // namespace
}  // namespace qvn::admin
