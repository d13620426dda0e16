/*
 * The Qt side of the tray icon. The constructor builds the menu from kTrayMenu and starts a timer
 * that calls Update. Update picks the image from the connection count, refreshes the tip and shows
 * the icon.
 */
#include "host/tray/host_tray_icon.h"

#include <QApplication>
#include <QString>
#include <utility>

namespace qvn::host {
namespace {

QString QtText(HostText text) {
    const std::string_view view = HostTextOf(text);
    // The length is passed explicitly because a string_view need not end in a zero.
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

}  // namespace

bool HostTrayIcon::ShouldShow(bool hide_tray_icon_use) {
    // The cast gives null when there is no application and when the application is a
    // QCoreApplication without a GUI.
    const bool has_display = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    return !hide_tray_icon_use && has_display && QSystemTrayIcon::isSystemTrayAvailable();
}

QIcon HostTrayIcon::IconImage(int resource) {
    return QIcon(QStringLiteral(":/host_tray/icon_%1.png").arg(resource));
}

HostTrayIcon::HostTrayIcon(Sources sources) : sources_(std::move(sources)) {
    bool first = true;
    for (const TrayMenuItem& item : kTrayMenu) {
        // A separator goes only between items, so two items make three actions.
        if (!first) {
            menu_.addSeparator();
        }
        first = false;
        const uint32_t command = item.command;
        QObject::connect(menu_.addAction(QtText(item.text)), &QAction::triggered, &menu_,
                         [this, command] { HandleTrayCommand(command, sources_.commands); });
    }
    tray_.setContextMenu(&menu_);
    refresh_.setInterval(kTrayRefreshPeriod);
    QObject::connect(&refresh_, &QTimer::timeout, &menu_, [this] { Update(); });
    refresh_.start();
}

void HostTrayIcon::Update() {
    const int resource = TrayIconResource(sources_.connection_count());
    // shown_resource_ starts at 0, so the first Update always sets an image; after that it changes
    // only when 101 and 102 switch.
    if (resource != shown_resource_) {
        tray_.setIcon(IconImage(resource));
        shown_resource_ = resource;
    }
    tray_.setToolTip(QString::fromUtf8(CurrentTrayTip()));
    // The icon is shown on every call, so an icon the tray lost returns at the next timer tick.
    tray_.show();
}

void HostTrayIcon::Remove() {
    tray_.hide();
}

}  // namespace qvn::host
