/*
 * Appends time-stamped lines to the event log named by the Host settings. WriteLogLine checks the
 * settings and the folder, then takes one process-wide mutex. Under it, it builds the line, opens
 * the file for appending without blocking, refuses anything but a regular file, empties an
 * oversized file when the kind asks for it and writes the line in full. CurrentLocalTimeStamp also
 * supplies the stamp of the connections snapshot.
 */
#include "host/messages/event_log.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>

#include "common/platform/unique_descriptor.h"
#include "host/settings/registry_settings.h"

namespace qvn::host {
namespace {

constexpr uint64_t kOctetsPerMegabyte = 1048576;

// The one guard of the log file inside the process.
std::mutex& LogFileLock() {
    // A function-local static, built on first use, so it exists before the first caller locks it.
    static std::mutex lock;
    return lock;
}

bool IsFolder(const std::string& path) {
    struct stat status;
    // stat follows links, so a link to a folder counts as a folder.
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Loops until every byte is out: a partial write resumes from the remainder and EINTR retries,
// while any other error or a zero-byte write gives false.
bool WriteAll(int descriptor, std::string_view octets) {
    while (!octets.empty()) {
        const ssize_t written = write(descriptor, octets.data(), octets.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        octets.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

std::string FormatLocalTime(const struct tm& local, const char* format) {
    char text[32];
    // strftime returns 0 when the text does not fit in 32 bytes, which gives an empty string.
    const size_t length = strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

}  // namespace

LocalTimeStamp CurrentLocalTimeStamp() {
    const time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local) == nullptr) {
        // A fixed zero stamp when the local time cannot be worked out keeps the line format
        // intact.
        return {"0000-00-00", "00:00:00"};
    }
    return {FormatLocalTime(local, "%Y-%m-%d"), FormatLocalTime(local, "%H:%M:%S")};
}

void WriteLogLine(std::string_view text) {
    const TRegistrySettings& settings = HostSettings();
    if (!settings.LogFile_Use || !IsFolder(settings.LogFile_path)) {
        return;
    }
    const std::string path = settings.LogFile_path + "/" + std::string(kLogFileName);
    // A maximum size of 1 gives a limit of 1048576 octets.
    const uint64_t size_limit = settings.RegName_LogFile_MaxSize * kOctetsPerMegabyte;

    // Held from building the line through the write, so one thread's size check, truncate and
    // write never interleave with another's, and stamps follow the order of the writes.
    const std::lock_guard<std::mutex> guard(LogFileLock());
    std::string line;
    if (!text.empty()) {
        const LocalTimeStamp stamp = CurrentLocalTimeStamp();
        line = stamp.Date + "|" + stamp.Time + "> " + std::string(text);
    }
    line += "\r\n";

    // O_NONBLOCK keeps a pipe planted under the log's name from holding the
    // writer (and every thread waiting for the lock); only a regular file is
    // written.
    const platform::UniqueDescriptor file(
        open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644));
    if (file.get() < 0) {
        return;
    }
    struct stat status;
    if (fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return;
    }
    // Only kind 0 empties the file, and only when it is strictly larger: with a limit of 1048576,
    // a file of 1048577 is emptied before the line goes in, while one of 1048576 is kept.
    if (settings.LogFile_UseKind == 0 && static_cast<uint64_t>(status.st_size) > size_limit &&
        ftruncate(file.get(), 0) != 0) {
        return;
    }
    WriteAll(file.get(), line);
}

}  // namespace qvn::host
