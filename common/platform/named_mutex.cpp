#include "common/platform/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "common/platform/folders.h"

namespace qvn::platform {

bool IsValidObjectName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string NamedMutexPath(std::string_view name) {
    return RuntimeFolder().path + "/" + std::string(name) + ".lock";
}

NamedMutexResult NamedMutex::Create(std::string_view name) {
    if (!IsValidObjectName(name)) {
        return {std::nullopt, false, EINVAL};
    }
    FolderResult folder = RuntimeFolder();
    if (folder.error != 0) {
        return {std::nullopt, false, folder.error};
    }
    std::string path = NamedMutexPath(name);
    // Read access is enough for flock, and lets users share a lock file
    // that another user created. The runtime folder is shared: a pipe
    // planted under the name must not block the open, and only a regular
    // file can stand for the mutex.
    UniqueDescriptor descriptor(
        open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644));
    if (!descriptor.valid()) {
        return {std::nullopt, false, errno};
    }
    struct stat status {};
    if (fstat(descriptor.get(), &status) != 0) {
        return {std::nullopt, false, errno};
    }
    if (!S_ISREG(status.st_mode)) {
        return {std::nullopt, false, EINVAL};
    }
    if (flock(descriptor.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return {std::nullopt, true, 0};
        }
        return {std::nullopt, false, errno};
    }
    return {NamedMutex(std::move(descriptor)), false, 0};
}

}  // namespace qvn::platform
