#include "host/app/display_application.h"

#include <QGuiApplication>

#include <cstdlib>

namespace qvn::host {

bool DisplayNamed() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

std::unique_ptr<QApplication> MakeDisplayApplication(int& argc, char* argv[]) {
    // Qt tries the platforms in order and ends the process only when none
    // can be opened; offscreen always can.
    qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
    return std::make_unique<QApplication>(argc, argv);
}

bool OnDisplay() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
           QGuiApplication::platformName() == QLatin1String("xcb");
}

}  // namespace qvn::host
