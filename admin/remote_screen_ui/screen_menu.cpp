/*
 * Builds the Ctrl+F12 menu from the ScreenMenuItems table. Each item the Host's facts allow goes
 * into the top menu or into its group's submenu, which is made on first use. Each action carries
 * its item id as data, and mode items are checkable with marks from the current modes.
 * ChooseFromScreenMenu runs this menu modally and returns the chosen id.
 */
#include "admin/remote_screen_ui/screen_menu.h"

#include <QMenu>
#include <map>

namespace qvn::admin {
namespace {

constexpr int kFontPoints = 8;

// Decides which commands become checkable actions; the return after the switch covers values
// outside the enumeration.
bool ShowsAMark(const ScreenMenuItem& item) {
    switch (item.command) {
        case MenuCommand::SetColorDepth:
        case MenuCommand::ViewMode:
        case MenuCommand::ControlMode:
        case MenuCommand::WindowMode:
        case MenuCommand::FullScreenMode:
        case MenuCommand::ToggleStretching:
            return true;
        case MenuCommand::SpecialAction:
        case MenuCommand::PowerCommand:
        case MenuCommand::Close:
            return false;
    }
    return false;
}

QString LabelOf(const ScreenMenuItem& item) {
    QString label = QString::fromStdString(MenuItemText(item));
    // The shortcut is a C string. An empty one adds no tab, otherwise Qt shows the text after the
    // tab as the shortcut column.
    if (item.shortcut[0] != '\0') {
        label += '\t' + QString::fromLatin1(item.shortcut);
    }
    return label;
}

}  // namespace

void FillScreenMenu(QMenu& menu, HostFacts host, const WindowModes& modes) {
    QFont font = menu.font();
    font.setPointSize(kFontPoints);
    menu.setFont(font);
    std::map<MenuGroup, QMenu*> submenus;
    for (const ScreenMenuItem& item : ScreenMenuItems()) {
        if (!MenuItemShown(item, host)) {
            continue;
        }
        QMenu* target = &menu;
        if (item.group != MenuGroup::Top) {
            // operator[] first inserts a null entry, so the size already counts the new group; a
            // size of 1 means the first submenu, and one separator then divides the top items from
            // the submenus.
            QMenu*& submenu = submenus[item.group];
            if (submenu == nullptr) {
                if (submenus.size() == 1) {
                    menu.addSeparator();
                }
                submenu = menu.addMenu(QString::fromUtf8(MenuGroupText(item.group)));
                submenu->setFont(font);
            }
            target = submenu;
        }
        if (item.separator_before) {
            target->addSeparator();
        }
        QAction* action = target->addAction(LabelOf(item));
        action->setData(item.id);
        if (ShowsAMark(item)) {
            action->setCheckable(true);
            action->setChecked(MenuItemMarked(item, modes));
        }
    }
}

std::optional<int> ChooseFromScreenMenu(QWidget* parent, QPoint at, HostFacts host,
                                        const WindowModes& modes) {
    QMenu menu(parent);
    FillScreenMenu(menu, host, modes);
    // Blocks until a choice; null when the menu is dismissed.
    const QAction* chosen = menu.exec(at);
    if (chosen == nullptr) {
        return std::nullopt;
    }
    return chosen->data().toInt();
}

}  // namespace qvn::admin
