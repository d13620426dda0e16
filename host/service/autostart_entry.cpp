#include "host/service/autostart_entry.h"

#include <errno.h>

#include <algorithm>

#include "common/platform/atomic_file.h"
#include "common/platform/folders.h"
#include "host/service/text_checks.h"

namespace qvn::host {
namespace {

constexpr unsigned kAutostartFolderMode = 0700;
constexpr unsigned kEntryFileMode = 0644;

// The Exec value for a program without arguments. A path with reserved
// characters is quoted and its '"', '`', '$' and '\' escaped; as the value is
// itself an escaped string, every backslash is then doubled, and '%' is
// doubled so it is no field code.
std::string ExecValue(std::string_view program_path) {
    std::string argument;
    const bool plain = std::all_of(program_path.begin(), program_path.end(), IsPlainWordCharacter);
    for (char c : program_path) {
        if (std::string_view("\"`$\\").find(c) != std::string_view::npos) {
            argument.push_back('\\');
        }
        argument.push_back(c);
    }
    if (!plain) {
        argument = "\"" + argument + "\"";
    }
    std::string value;
    for (char c : argument) {
        if (c == '\\' || c == '%') {
            value.push_back(c);
        }
        value.push_back(c);
    }
    return value;
}

}  // namespace

std::string AutostartEntryPath() {
    return platform::UserConfigFolder() + "/autostart/" + std::string(kAutostartFileName);
}

std::optional<std::string> AutostartEntryText(std::string_view program_path) {
    if (program_path.empty() || HoldsControlCharacter(program_path)) {
        return std::nullopt;
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quorvane Control-Host\n"
           "Exec=" +
           ExecValue(program_path) + "\n";
}

int WriteAutostartEntry(std::string_view program_path) {
    const std::optional<std::string> text = AutostartEntryText(program_path);
    if (!text) {
        return EINVAL;
    }
    const std::string path = AutostartEntryPath();
    if (const int error =
            platform::CreateFolders(path.substr(0, path.rfind('/')), kAutostartFolderMode);
        error != 0) {
        return error;
    }
    return platform::ReplaceFileAtomically(path, *text, kEntryFileMode);
}

}  // namespace qvn::host
