#include "host/app/display_loss.h"

#include <QtGui/qguiapplication_platform.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace qvn::host {
namespace {

// The watch in force, empty while none is; touched only by the event loop's
// thread, which is also the thread on which Qt calls exit.
std::function<void()> active_end_session;

bool DisplayConnectionBroken() {
    const auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (gui == nullptr) {
        return false;
    }
    const auto* x11 = gui->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr && xcb_connection_has_error(x11->connection()) != 0;
}

// Runs among the exit handlers. Any other exit is left alone.
void EndSessionIfDisplayLost() {
    if (!active_end_session || !DisplayConnectionBroken()) {
        return;
    }
    const std::function<void()> end_session = std::exchange(active_end_session, nullptr);
    end_session();
    // The Host is down; the rest of exit would tear Qt down over a dead
    // connection and report the log-off as a failure.
    std::fflush(nullptr);
    _exit(0);
}

}  // namespace

DisplayLossWatch::DisplayLossWatch(std::function<void()> end_session) {
    static const bool registered = std::atexit(EndSessionIfDisplayLost) == 0;
    if (registered) {
        active_end_session = std::move(end_session);
    }
}

DisplayLossWatch::~DisplayLossWatch() {
    active_end_session = nullptr;
}

}  // namespace qvn::host
