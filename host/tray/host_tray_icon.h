// The Host's icon in the desktop's system tray: icon 101 or 102 by connection
// count, the tip with the local addresses, the menu "Current Connections" /
// "About QVN-Host", and a refresh every 15 s so the icon returns after the
// tray lost it. Lives on the thread of the Qt event loop.
//
//   if (HostTrayIcon::ShouldShow(HostSettings().HideTrayIcon_Use)) tray.emplace(sources);
//   tray->Update();  // after each accepted or reaped connection
#pragma once

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstddef>
#include <functional>

#include "host/tray/tray_logic.h"

namespace qvn::host {

class HostTrayIcon {
  public:
    struct Sources {
        std::function<size_t()> connection_count;  // entries of ConnectionList now
        TrayCommandContext commands;
    };

    // A display with a system tray is there and HideTrayIcon_Use is off.
    static bool ShouldShow(bool hide_tray_icon_use);

    // The image of icon resource 101 or 102.
    static QIcon IconImage(int resource);

    // Builds the menu and starts the refresh timer; the icon appears at the
    // first Update.
    explicit HostTrayIcon(Sources sources);
    HostTrayIcon(const HostTrayIcon&) = delete;
    HostTrayIcon& operator=(const HostTrayIcon&) = delete;

    // Brings icon and tip up to date and shows the icon.
    void Update();

    // Takes the icon out of the tray; the next Update brings it back.
    void Remove();

    int ShownResource() const { return shown_resource_; }
    const QSystemTrayIcon& TrayIcon() const { return tray_; }
    QMenu& Menu() { return menu_; }

  private:
    Sources sources_;
    QMenu menu_;
    QSystemTrayIcon tray_;
    QTimer refresh_;
    int shown_resource_ = 0;
};

}  // namespace qvn::host
