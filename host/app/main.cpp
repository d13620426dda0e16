// qvn_host: the Host Module run as an application. Starts the Host, runs the
// event loop that stands for the handler window's message loop, and after it
// ends finishes the shutdown and carries out a pending power command.
#include <QApplication>
#include <QCoreApplication>

#include <memory>

#include "host/app/display_devices.h"
#include "host/app/handler_window.h"
#include "host/app/host_runtime.h"
#include "host/app/popup_boxes.h"
#include "host/app/power_command.h"
#include "host/app/session_signals.h"

namespace {

std::unique_ptr<qvn::host::ScreenDevices> MakeScreenDevices(bool display) {
    if (display) {
        return std::make_unique<qvn::host::DisplayScreenDevices>();
    }
    return std::make_unique<qvn::host::NullScreenDevices>();
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace qvn::host;
    const bool display = DisplayAvailable();
    std::unique_ptr<QCoreApplication> application;
    if (display) {
        auto gui = std::make_unique<QApplication>(argc, argv);
        gui->setQuitOnLastWindowClosed(false);
        application = std::move(gui);
        InstallPopupBoxes();
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }

    const std::unique_ptr<ScreenDevices> devices = MakeScreenDevices(display);
    HandlerWindow window;
    HostRuntime runtime(
        argc, argv, *devices, [&window](const WindowMessage& message) { window.Post(message); },
        [&window] { return window.Create(); });
    window.SetRuntime(&runtime);
    const SessionSignals session_signals(window);

    if (runtime.HostStartup(false) != 0) {
        runtime.HostShutdown(false);
        WaitForOpenPopups();
        return 1;
    }
    const int exit_code = application->exec();
    if (runtime.ListenerExists()) {
        runtime.HostShutdown(false);
    }
    if (window.PowerCommandPending()) {
        ExecutePowerCommand(window.PendingPowerCommand());
    }
    WaitForOpenPopups();
    return exit_code;
}
