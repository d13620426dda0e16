/*
 * Works out what the tool needs from its surroundings: the job picked by the first argument,
 * whether the effective user is root, the help page path, and the Host's connections log. No state
 * is kept between calls. TakeConnectionsSnapshot consumes the log file, so a second call finds
 * nothing.
 */
#include "hostconfig/core/tool_environment.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "common/platform/program_folder.h"
#include "host/messages/connections_log.h"

namespace qvn::hostconfig {

ToolJob ToolJobOf(int argc, const char* const argv[]) {
    // Only argv[1] counts, and it must match exactly with the same case. So "/About" or "setup"
    // fall through to Settings, and any later arguments are ignored.
    const std::string_view first = argc > 1 ? std::string_view(argv[1]) : std::string_view();
    if (first == "/about") {
        return ToolJob::About;
    }
    if (first == "/connections") {
        return ToolJob::Connections;
    }
    if (first == "/setup") {
        return ToolJob::Setup;
    }
    return ToolJob::Settings;
}

bool IsUserAdministrator() {
    return geteuid() == 0;
}

std::string HelpFilePath() {
    return platform::ProgramFolder() + "/Quorvane Control.html";
}

std::string TakeConnectionsSnapshot() {
    const std::string path = host::ConnectionsLogPath();
    if (path.empty()) {
        return {};
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {};
    }
    std::stringstream text;
    text << file.rdbuf();
    // Deleting right after reading makes the snapshot one-shot for whoever takes it first.
    unlink(path.c_str());
    return text.str();
}

}  // namespace qvn::hostconfig
