// qvn_host: the Host Module. Carries out a command-line switch, or runs the
// Host as the systemd service or as an application: start-up, the event loop
// that stands for the handler window's message loop, then the shutdown and a
// pending power command.
#include <QApplication>
#include <QCoreApplication>

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/program_information.h"
#include "host/app/display_application.h"
#include "host/app/display_devices.h"
#include "host/app/display_loss.h"
#include "host/app/handler_window.h"
#include "host/app/host_runtime.h"
#include "host/app/host_usage.h"
#include "host/app/popup_boxes.h"
#include "host/app/session_signals.h"
#include "host/service/command_line.h"
#include "host/service/run_mode.h"
#include "host/service/service_control.h"
#include "host/service/service_status.h"

namespace {

using namespace qvn::host;

// With a display the pop-ups of the switches and of the Host show as windows
// and the tray icon may show. A service keeps its event loop off the display:
// it belongs to no user's session and must outlive the X server of one.
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char* argv[], bool gui) {
    if (!gui) {
        return std::make_unique<QCoreApplication>(argc, argv);
    }
    std::unique_ptr<QApplication> application = MakeDisplayApplication(argc, argv);
    application->setQuitOnLastWindowClosed(false);
    if (OnDisplay()) {
        InstallPopupBoxes();
    }
    return application;
}

int RunApplication(HostRuntime& runtime, HandlerWindow& window) {
    if (runtime.HostStartup(false) != 0) {
        runtime.HostShutdown(false);
        return 1;
    }
    int exit_code = 0;
    {
        const DisplayLossWatch display_loss([&window] { window.EndSessionOnDisplayLoss(); });
        exit_code = window.RunMessageLoop();
    }
    return ProcessExitCode(static_cast<uint32_t>(exit_code));
}

}  // namespace

int main(int argc, char* argv[]) {
    if (IsPopupRequest(argc, argv)) {
        return ShowPopupBox(argv);
    }
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (const std::optional<int> exit_code = qvn::platform::AnswerInformationRequest(
            arguments, {"qvn_host", kHostUsage}, std::cout)) {
        return *exit_code;
    }
    // Before any thread exists, so that every thread inherits the blocked
    // signals and only the event loop takes them.
    TerminationSignals termination_signals;
    const bool service = ServiceModeRequested(arguments);
    const std::unique_ptr<QCoreApplication> application =
        MakeApplication(argc, argv, DisplayNamed() && !service);

    // Capture opens the display once the Host listens and again whenever a
    // console asks for the screen while it is not open; input opens it when
    // a console asks. A display that appears after the Host, or comes back,
    // is used.
    const std::unique_ptr<ScreenDevices> devices = std::make_unique<DisplayScreenDevices>(
        service ? qvn::input::HostRunMode::Service : qvn::input::HostRunMode::Application);
    HandlerWindow window;
    HostRuntime runtime(
        argc, argv, *devices, [&window](const WindowMessage& message) { window.Post(message); },
        {[&window] { return window.Create(); }, [&window] { window.RemoveTrayIcon(); }});
    window.SetRuntime(&runtime);
    const SessionSignals session_signals(termination_signals, window);

    const CommandLineResult switches =
        HandleCommandLine(arguments, SwitchContext::ForThisProcess(), [&] {
            return RunServiceMain(HostServiceStatus(), termination_signals,
                                  window.ServiceActions());
        });
    if (switches.end_process) {
        return switches.exit_code;
    }
    return RunApplication(runtime, window);
}
