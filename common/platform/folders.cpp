/*
 * Resolves and creates the suite's data and runtime folders from environment variables, the
 * program folder and fixed paths. It also checks a folder that other users can reach before that
 * folder is used. RuntimeFolder creates and checks the folder where this program's sockets and
 * locks go. RuntimeFoldersToSearch only lists where another program's may be, and leaves the
 * safety check of each folder to its caller.
 */
#include "common/platform/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/platform/program_folder.h"

namespace qvn::platform {
namespace {

constexpr const char* kSuiteFolderName = "quorvane-control";
constexpr const char* kSharedRuntimeFolder = "/tmp/.quorvane-control";
constexpr const char* kRootRuntimeFolder = "/run/quorvane-control";

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// A non-empty HOME wins over the password entry. With neither, "/" is used.
std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (!home.empty()) {
        return home;
    }
    const passwd* entry = getpwuid(geteuid());
    return entry != nullptr && entry->pw_dir != nullptr ? std::string(entry->pw_dir) : "/";
}

// The path is returned with the error, whether creation failed or not.
FolderResult Created(std::string path, unsigned mode) {
    int error = CreateFolders(path, mode);
    return {std::move(path), error};
}

}  // namespace

int CreateFolders(const std::string& path, unsigned mode) {
    if (path.empty()) {
        return ENOENT;
    }
    // The search starts past the first octet so a leading "/" does not yield an empty prefix. For
    // "/a/b" this makes "/a" and then "/a/b"; when slash is npos, substr takes the whole path.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        // EEXIST is accepted for an existing entry of any type, which is why the final stat checks
        // that the last one is a directory.
        if (mkdir(prefix.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
            return errno;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return errno;
    }
    return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

int CheckSharedFolder(const std::string& path) {
    struct stat status {};
    // lstat is used, so a symbolic link is refused as not a directory rather than followed.
    if (lstat(path.c_str(), &status) != 0) {
        return errno;
    }
    if (!S_ISDIR(status.st_mode)) {
        return ENOTDIR;
    }
    if (status.st_uid != 0 && status.st_uid != geteuid()) {
        return EPERM;
    }
    // Example: 01777 passes because of the sticky bit, 0770 fails, and 0700 passes.
    bool others_may_write = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (others_may_write && (status.st_mode & S_ISVTX) == 0) {
        return EPERM;
    }
    return 0;
}

std::string UserConfigFolder() {
    std::string configured = Environment("XDG_CONFIG_HOME");
    if (!configured.empty() && configured.front() == '/') {
        return configured;
    }
    return HomeFolder() + "/.config";
}

FolderResult DataFolder() {
    std::string configured = Environment("QVN_DATA_DIR");
    if (!configured.empty()) {
        return Created(configured, 0700);
    }
    std::string program_folder = ProgramFolder();
    // access checks with the real user and group ids, not the effective ones.
    if (access(program_folder.c_str(), W_OK) == 0) {
        return {program_folder, 0};
    }
    return Created(UserConfigFolder() + "/" + kSuiteFolderName, 0700);
}

FolderResult RuntimeFolder() {
    std::string configured = Environment("QVN_RUNTIME_DIR");
    if (!configured.empty()) {
        FolderResult created = Created(configured, 0700);
        if (created.error == 0) {
            // A configured folder is checked even after it is created, because an existing one may
            // belong to another user or be open to their writes.
            created.error = CheckSharedFolder(created.path);
        }
        return created;
    }
    // Root keeps its locks where no other user can create them first.
    const bool root = geteuid() == 0;
    std::string path = root ? kRootRuntimeFolder : kSharedRuntimeFolder;
    const mode_t mode = root ? 0755 : 01777;
    if (mkdir(path.c_str(), mode) == 0) {
        // mkdir applies the umask.
        if (chmod(path.c_str(), mode) != 0) {
            return {path, errno};
        }
    } else if (errno != EEXIST) {
        return {path, errno};
    }
    // Anyone may create the shared folder first: use it only when it cannot be
    // turned against its users.
    return {path, CheckSharedFolder(path)};
}

std::vector<std::string> RuntimeFoldersToSearch() {
    std::string configured = Environment("QVN_RUNTIME_DIR");
    if (!configured.empty()) {
        return {configured};
    }
    // Root's folder comes first, so a listener run by root is found before one in the shared
    // folder.
    return {kRootRuntimeFolder, kSharedRuntimeFolder};
}

}  // namespace qvn::platform
