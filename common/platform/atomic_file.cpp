#include "common/platform/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qvn::platform {
namespace {

int WriteAll(int descriptor, const std::string& content) {
    std::size_t written = 0;
    while (written < content.size()) {
        ssize_t count = write(descriptor, content.data() + written, content.size() - written);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        written += static_cast<std::size_t>(count);
    }
    return 0;
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself durable; a folder that cannot be synced (some file
// systems refuse) does not undo a rename that already happened.
void SyncFolder(const std::string& folder) {
    UniqueDescriptor descriptor(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (descriptor.get() >= 0) {
        fsync(descriptor.get());
    }
}

}  // namespace

FileLockResult FileLock::Acquire(const std::string& lock_path, Mode mode) {
    UniqueDescriptor descriptor(
        open(lock_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    if (!descriptor.valid()) {
        return {std::nullopt, errno};
    }
    // A pipe, or a file of another user who could hold its lock for ever,
    // planted under the name in a shared folder would make the wait endless.
    struct stat status {};
    if (fstat(descriptor.get(), &status) != 0) {
        return {std::nullopt, errno};
    }
    if (!S_ISREG(status.st_mode) || (status.st_uid != geteuid() && status.st_uid != 0)) {
        return {std::nullopt, EPERM};
    }
    int operation = mode == Mode::Shared ? LOCK_SH : LOCK_EX;
    while (flock(descriptor.get(), operation) != 0) {
        if (errno != EINTR) {
            return {std::nullopt, errno};
        }
    }
    return {FileLock(std::move(descriptor)), 0};
}

FileReadResult ReadWholeFile(const std::string& path, std::size_t size_limit) {
    UniqueDescriptor descriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (descriptor.get() < 0) {
        return {{}, errno};
    }
    FileReadResult result;
    char buffer[16384];
    for (;;) {
        ssize_t count = read(descriptor.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return {{}, errno};
        }
        if (count == 0) {
            return result;
        }
        if (result.content.size() + static_cast<std::size_t>(count) > size_limit) {
            return {{}, EFBIG};
        }
        result.content.append(buffer, static_cast<std::size_t>(count));
    }
}

int ReplaceFileAtomically(const std::string& path, const std::string& content,
                          unsigned new_file_mode) {
    mode_t mode = static_cast<mode_t>(new_file_mode);
    // Only a file of the caller's own keeps its mode: a link or another user's
    // file planted under the name in a shared folder must not lend the new
    // file its permissions.
    struct stat existing {};
    if (lstat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        existing.st_uid == geteuid()) {
        mode = existing.st_mode & 07777;
    }
    std::string temporary = path + ".tmp";
    if (unlink(temporary.c_str()) != 0 && errno != ENOENT) {
        return errno;
    }
    UniqueDescriptor descriptor(
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (descriptor.get() < 0) {
        return errno;
    }
    int error = WriteAll(descriptor.get(), content);
    if (error == 0 && fchmod(descriptor.get(), mode) != 0) {
        error = errno;
    }
    if (error == 0 && fsync(descriptor.get()) != 0) {
        error = errno;
    }
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(temporary.c_str());
        return error;
    }
    SyncFolder(FolderOf(path));
    return 0;
}

}  // namespace qvn::platform
