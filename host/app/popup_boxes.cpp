#include "host/app/popup_boxes.h"

#include <QMessageBox>

#include <string>
#include <string_view>

#include "common/platform/program_folder.h"
#include "host/app/display_application.h"
#include "host/messages/host_message.h"
#include "host/service/child_process.h"

namespace qvn::host {
namespace {

// The pop-up process: <program> --show-message <error|information> <caption> <text>.
constexpr std::string_view kPopupSwitch = "--show-message";
constexpr std::string_view kErrorIcon = "error";
constexpr int kPopupArguments = 5;

}  // namespace

void InstallPopupBoxes() {
    SetHostMessageHook([](const HostMessage& message) {
        // The text has gone to standard error already; a box that cannot be
        // started leaves it at that.
        StartDetached({platform::ProgramPath(), std::string(kPopupSwitch),
                       message.Icon == MessageIcon::Error ? std::string(kErrorIcon)
                                                          : std::string("information"),
                       message.Caption, message.Text});
    });
}

bool IsPopupRequest(int argc, char* argv[]) {
    return argc == kPopupArguments && argv[1] == kPopupSwitch;
}

int ShowPopupBox(char* argv[]) {
    const QString caption = QString::fromLocal8Bit(argv[3]);
    const QString text = QString::fromLocal8Bit(argv[4]);
    const bool error = argv[2] == kErrorIcon;
    // Qt sees the program name only: a text must not be read as its option.
    static int qt_argc = 1;
    const std::unique_ptr<QApplication> application = MakeDisplayApplication(qt_argc, argv);
    if (!OnDisplay()) {
        return 1;
    }
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information, caption, text);
    box.exec();
    return 0;
}

}  // namespace qvn::host
