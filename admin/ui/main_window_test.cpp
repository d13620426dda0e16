/*
 * Drives a shown MainWindow through a palette change and through each way of changing the grid's
 * marks. The first test swaps the application palette, then checks the bottom-left pixel of each
 * grid state icon, of the Connect glyph and of the logo against the new Base, Button and Window
 * colours. The second test adds three connected hosts and checks that each change of marks fires
 * SelectionChanged exactly once, leaves the expected marked rows and enables Disconnect.
 */
#include "admin/ui/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <functional>

namespace qvn::admin {
namespace {

// Returns the bottom-left pixel as a #rrggbb name; the checks expect that pixel to show the
// palette colour that replaced the key colour.
std::string BottomLeft(const QImage& image) {
    return image.pixelColor(0, image.height() - 1).name().toStdString();
}

// The pictures sit on the palette's colours in place of their key colour: a
// new palette (a theme change of the desktop) redraws them all.
TEST(MainWindowTest, PicturesAreRedrawnOnTheNewPalette) {
    // Saved so the application-wide palette can be restored for later tests.
    const QPalette original = QApplication::palette();
    MainWindow window;
    window.show();
    QPalette changed = original;
    const QColor base(10, 20, 30);
    const QColor button(40, 50, 60);
    const QColor background(70, 80, 90);
    changed.setColor(QPalette::Base, base);
    changed.setColor(QPalette::Button, button);
    changed.setColor(QPalette::Window, background);
    const std::string base_name = base.name().toStdString();
    const std::string button_name = button.name().toStdString();
    const std::string background_name = background.name().toStdString();
    QApplication::setPalette(changed);
    // Delivers the PaletteChange events, so changeEvent has redrawn the pictures before the checks
    // run.
    QCoreApplication::processEvents();

    for (HostState state :
         {HostState::Disconnected, HostState::Connected, HostState::ConnectionWait}) {
        EXPECT_EQ(BottomLeft(window.Grid()->StateIcon(state)), base_name);
    }
    const QIcon glyph = window.Action(MainAction::Connect)->icon();
    ASSERT_FALSE(glyph.availableSizes().isEmpty());
    EXPECT_EQ(BottomLeft(glyph.pixmap(glyph.availableSizes().first()).toImage()), button_name);
    // The logo is found as the panel's QLabel, because the label has no object name of its own.
    const QLabel* logo = window.findChild<QWidget*>("MainPanel")->findChild<QLabel*>();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(BottomLeft(logo->pixmap().toImage()), background_name);
    QApplication::setPalette(original);
}

// Every path that changes the grid's marks tells of it once, so the window's
// actions and the overview follow the signal alone.
TEST(MainWindowTest, EveryChangeOfTheGridsMarksIsSignalled) {
    MainWindow window;
    HostGrid& grid = *window.Grid();
    for (const char* name : {"lab-1", "lab-2", "lab-3"}) {
        grid.AppendHost(name, HostState::Connected, "Connected");
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Nothing is marked yet, so Disconnect starts disabled and each step can only enable it
    // through the signal.
    window.UpdateActionStates();
    ASSERT_FALSE(window.Action(MainAction::Disconnect)->isEnabled());
    QSignalSpy changed(&grid, &HostGrid::SelectionChanged);

    struct Step {
        const char* name;
        std::function<void()> change;
        std::vector<int> selected;
    };
    // Grid rows are one more than model rows, so grid row 2 is model row 1, and the click lands on
    // column 1.
    const auto click_row = [&grid](int row) {
        const QRect cell = grid.visualRect(grid.model()->index(row - 1, 1));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    };
    // Expected marks are grid rows. After Select All, rows 2 to 4 are marked; removing row 3
    // leaves rows 2 and 3; and Ctrl+clicking row 3 unmarks it, leaving only row 2.
    const Step steps[] = {
        {"Select All", [&] { grid.SelectAllHosts(); }, {2, 3, 4}},
        {"deleting a marked Host", [&] { grid.RemoveHost(3); }, {2, 3}},
        {"Ctrl+click from the overview",
         [&] { grid.ClickRow(3, Qt::LeftButton, Qt::ControlModifier); },
         {2}},
        {"Enter", [&] { QTest::keyClick(&grid, Qt::Key_Return); }, {3}},
        {"a click on a row", [&] { click_row(2); }, {2}},
    };
    int signals_before = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // Exactly one new signal per step, measured against the running total.
        EXPECT_EQ(changed.count(), signals_before + 1);
        signals_before = static_cast<int>(changed.count());
        EXPECT_EQ(grid.Selection().SelectedHostRows(), step.selected);
        EXPECT_TRUE(window.Action(MainAction::Disconnect)->isEnabled());
    }
}

}  // namespace
}  // namespace qvn::admin
