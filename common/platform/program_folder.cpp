/*
 * Finds the running executable through the /proc/self/exe link and derives its folder by cutting
 * the path at its last slash.
 */
#include "common/platform/program_folder.h"

#include <limits.h>
#include <unistd.h>

namespace qvn::platform {

std::string ProgramPath() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink neither terminates the buffer nor reports truncation, so a length filling the whole
    // buffer is refused.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof path) {
        return {};
    }
    return std::string(path, static_cast<size_t>(length));
}

std::string ProgramFolder() {
    const std::string path = ProgramPath();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // A path such as "/prog" has its slash at 0 and gives the root "/" rather than an empty
    // string.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace qvn::platform
