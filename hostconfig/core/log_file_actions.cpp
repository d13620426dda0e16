/*
 * Backs the dialog's two log file buttons. FindLogFile checks that the folder exists and that the
 * log file in it is a regular file, and returns either its path or the message to show.
 * ClearLogFile opens the file for writing with truncation, creating it if absent, and turns the
 * result into the message to show.
 */
#include "hostconfig/core/log_file_actions.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/platform/unique_descriptor.h"
#include "host/messages/event_log.h"
#include "hostconfig/core/config_texts.h"

namespace qvn::hostconfig {
namespace {

bool IsFolder(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string LogFilePath(const std::string& folder) {
    return folder + "/" + std::string(host::kLogFileName);
}

}  // namespace

LogFileLookup FindLogFile(const std::string& folder) {
    if (!IsFolder(folder)) {
        return {{}, std::string(ConfigTextOf(ConfigText::FolderMissing))};
    }
    const std::string path = LogFilePath(folder);
    struct stat status {};
    // A failed stat and an entry that is not a regular file, such as a folder or pipe of that
    // name, both report the log file as not found.
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return {{}, std::string(ConfigTextOf(ConfigText::LogfileMissing))};
    }
    return {path, {}};
}

std::string ClearLogFile(const std::string& folder) {
    if (!IsFolder(folder)) {
        return std::string(ConfigTextOf(ConfigText::FolderMissing));
    }
    // Never through a planted link, and never blocking on a planted pipe.
    const platform::UniqueDescriptor file(
        open(LogFilePath(folder).c_str(),
             O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644));
    // On failure the message carries the errno left by the open.
    if (!file.valid()) {
        return FormatConfigText(ConfigText::IOError, {std::to_string(errno)});
    }
    // Nothing is written: opening with O_TRUNC alone empties the file, and the descriptor closes
    // it when it leaves scope.
    return std::string(ConfigTextOf(ConfigText::LogfileCleared));
}

}  // namespace qvn::hostconfig
