// Whole-file reads and atomic replacement of small files (hives, INI files),
// with an advisory lock file that serialises their writers.
//
//   FileLockResult lock = FileLock::Acquire(path + ".lock", FileLock::Mode::Exclusive);
//   int error = ReplaceFileAtomically(path, new_text, 0600);
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "common/platform/unique_descriptor.h"

namespace qvn::platform {

struct FileLockResult;

// A blocking flock held on a lock file for the object's life.
class FileLock {
  public:
    enum class Mode { Shared, Exclusive };

    // Opens (creating with mode 0600 when it can) and locks `lock_path`. A lock
    // file that is no regular file, or belongs to another user than the
    // caller or root, is refused with EPERM.
    static FileLockResult Acquire(const std::string& lock_path, Mode mode);

  private:
    explicit FileLock(UniqueDescriptor descriptor) : descriptor_(std::move(descriptor)) {}
    UniqueDescriptor descriptor_;  // closing it releases the flock
};

// `lock` when held, else the errno of the failure.
struct FileLockResult {
    std::optional<FileLock> lock;
    int error = 0;
};

// A file's whole content, or the errno of the failure (EFBIG past `size_limit`).
struct FileReadResult {
    std::string content;
    int error = 0;
};

// Hives and INI files are a few kilobytes; anything far larger is refused
// rather than loaded.
constexpr std::size_t kSettingsFileSizeLimit = 16 * 1024 * 1024;

FileReadResult ReadWholeFile(const std::string& path, std::size_t size_limit);

// Writes `content` to "<path>.tmp" in the same folder, syncs it and renames it
// over `path`, so a reader sees the old file or the new one, never a part.
// A new file gets `new_file_mode`; an existing regular file of the caller's
// own keeps its mode (a link or another user's file does not). Callers
// hold the file's exclusive lock: the temporary name is fixed, and a leftover
// of a writer that died is simply replaced. 0 or an errno.
int ReplaceFileAtomically(const std::string& path, const std::string& content,
                          unsigned new_file_mode);

}  // namespace qvn::platform
