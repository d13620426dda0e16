// qvn_admin: the Admin Module. "/remove" asks a running Admin to close and
// ends; otherwise the program starts (one instance per user and runtime
// folder) and runs until its window is closed.
#include <QApplication>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "admin/app/admin_program.h"
#include "admin/app/admin_usage.h"
#include "common/platform/class_window.h"
#include "common/platform/program_information.h"

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (const std::optional<int> exit_code = qvn::platform::AnswerInformationRequest(
            arguments, {"qvn_admin", qvn::admin::kAdminUsage}, std::cout)) {
        return *exit_code;
    }
    if (argc > 1 && std::strcmp(argv[1], "/remove") == 0) {
        qvn::platform::PostMessageToClass(qvn::admin::kHiddenFrameClass,
                                          qvn::admin::kWindowMessageClose, 0, 0);
        return 0;
    }
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    qvn::admin::AdminProgram program;
    if (const int exit_code = program.Start(); exit_code != 0) {
        return exit_code;
    }
    return QApplication::exec();
}
