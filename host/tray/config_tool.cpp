/*
 * Starts the configuration tool from the program folder with a switch, and closes the tool's open
 * dialogs by posting a close message to each of its dialog classes.
 */
#include "host/tray/config_tool.h"

#include <errno.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "common/platform/class_window.h"
#include "host/messages/host_message.h"
#include "host/messages/lingvo_lib.h"
#include "host/service/child_process.h"

namespace qvn::host {

void CloseToolWindows() {
    for (std::string_view dialog_class : kToolDialogClasses) {
        // A dialog that is not open refuses the connection: nothing to close.
        platform::PostMessageToClass(dialog_class, kWindowMessageClose, 0, 0);
    }
}

std::string ConfigToolPath(const std::string& program_folder) {
    return program_folder + "/" + std::string(kConfigToolFileName);
}

int StartConfigTool(std::string_view tool_switch, const std::string& program_folder) {
    const std::string path = ConfigToolPath(program_folder);
    struct stat tool {};
    // Any stat failure counts as a missing file: the pop-up is shown, then a 100 ms pause, then
    // ENOENT is returned without trying to start the tool.
    if (stat(path.c_str(), &tool) != 0) {
        ShowHostMessage(std::string(HostTextOf(HostText::FileNotFound)) + path, MessageIcon::Error);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return ENOENT;
    }
    // The argument list is the tool's path followed by the switch, and StartDetached's result is
    // returned as it is.
    return StartDetached({path, std::string(tool_switch)});
}

}  // namespace qvn::host
