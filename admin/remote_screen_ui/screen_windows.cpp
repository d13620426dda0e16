/*
 * Applies the computed arrangement to real windows. The work area of the first window's screen and
 * that window's cascade step feed ArrangeScreenWindows, and each window is then placed at the
 * rectangle with its own index.
 */
#include "admin/remote_screen_ui/screen_windows.h"

#include <QScreen>

#include "admin/remote_screen_ui/remote_screen_form.h"

namespace qvn::admin {

void ArrangeScreenWindows(std::span<TRemoteScreen_FRM* const> windows, ArrangeMode mode) {
    // front() is needed for the screen and the step, so an empty span returns first.
    if (windows.empty()) {
        return;
    }
    const QRect area = windows.front()->screen()->availableGeometry();
    const std::vector<WindowRect> places = ArrangeScreenWindows(
        mode, static_cast<int>(windows.size()),
        {area.left(), area.top(), area.width(), area.height()}, windows.front()->CascadeStep());
    for (size_t index = 0; index < windows.size(); ++index) {
        windows[index]->PlaceAt(places[index]);
    }
}

void CloseAllScreenWindows(std::span<TRemoteScreen_FRM* const> windows) {
    for (TRemoteScreen_FRM* window : windows) {
        // Windows already closing are skipped so that close is not repeated on them.
        if (!window->Closing()) {
            window->close();
        }
    }
}

}  // namespace qvn::admin
