#include "admin/ui/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

namespace qvn::admin {
namespace {

std::string BottomLeft(const QImage& image) {
    return image.pixelColor(0, image.height() - 1).name().toStdString();
}

// The pictures sit on the palette's colours in place of their key colour: a
// new palette (a theme change of the desktop) redraws them all.
TEST(MainWindowTest, PicturesAreRedrawnOnTheNewPalette) {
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
    QCoreApplication::processEvents();

    for (HostState state :
         {HostState::Disconnected, HostState::Connected, HostState::ConnectionWait}) {
        EXPECT_EQ(BottomLeft(window.Grid()->StateIcon(state)), base_name);
    }
    const QIcon glyph = window.Action(MainAction::Connect)->icon();
    ASSERT_FALSE(glyph.availableSizes().isEmpty());
    EXPECT_EQ(BottomLeft(glyph.pixmap(glyph.availableSizes().first()).toImage()), button_name);
    const QLabel* logo = window.findChild<QWidget*>("MainPanel")->findChild<QLabel*>();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(BottomLeft(logo->pixmap().toImage()), background_name);
    QApplication::setPalette(original);
}

}  // namespace
}  // namespace qvn::admin
