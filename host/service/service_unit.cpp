/*
 * Writes, installs and removes the QVN-Host systemd unit, and reports each failure as a service
 * error code. The unit text is built from the program path and the display variables, and any
 * value systemd could not parse back is refused. The file is written atomically, and every
 * systemctl step runs through RunSystemctl, which maps start failures and exit statuses to service
 * codes. Create writes the file, reloads systemd and enables and starts the service. Delete
 * disables and stops it, removes the file and reloads.
 */
#include "host/service/service_unit.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "common/platform/atomic_file.h"
#include "host/service/child_process.h"
#include "host/service/text_checks.h"

namespace qvn::host {
namespace {

constexpr int kSystemctlNoSuchUnit = 4;  // LSB status "program or service unknown"
constexpr unsigned kUnitFileMode = 0644;

std::string EnvironmentValue(const char* name) {
    const char* value = getenv(name);
    return value != nullptr ? value : "";
}

// A word of a unit line, quoted when it holds anything but plain characters.
// systemd expands "%" specifiers everywhere, so "%" is doubled to stay
// literal. "$" is taken as it stands both in Environment= and in the name of
// the program that ExecStart= runs.
std::string UnitWord(std::string_view word) {
    // An empty word fails this test and becomes "" in quotes; a word with a space and a percent
    // sign, such as a b%c, becomes "a b%%c" in quotes.
    if (!word.empty() && std::all_of(word.begin(), word.end(), IsPlainWordCharacter)) {
        return std::string(word);
    }
    std::string quoted = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\') {
            quoted.push_back('\\');
        } else if (c == '%') {
            quoted.push_back(c);
        }
        quoted.push_back(c);
    }
    return quoted + "\"";
}

// systemd refuses a program name that holds a quote or a backslash, however
// it is escaped.
bool SystemdTakesProgramPath(std::string_view path) {
    return path.starts_with('/') && !HoldsControlCharacter(path) &&
           path.find_first_of("\"\\") == std::string_view::npos;
}

uint32_t ErrorOfErrno(int error) {
    // All three permission failures collapse into the single access-denied code 5; any other errno
    // passes through as its own number.
    if (error == EACCES || error == EPERM || error == EROFS) {
        return kErrorAccessDenied;
    }
    return static_cast<uint32_t>(error);
}

uint32_t RunSystemctl(const ServiceManager& manager, std::vector<std::string> arguments) {
    // The argument vector is taken by value, so the program name is put in front of the caller's
    // list without changing the caller's copy.
    arguments.insert(arguments.begin(), manager.systemctl);
    const ProgramRun run = RunProgram(arguments);
    if (run.start_error != 0) {
        return ErrorOfErrno(run.start_error);
    }
    if (run.exit_status == 0) {
        return 0;
    }
    // Any non-zero exit other than 4, including a death by signal reported as a non-zero status,
    // becomes the service-specific code 1066.
    return run.exit_status == kSystemctlNoSuchUnit ? kErrorServiceDoesNotExist
                                                   : kErrorServiceSpecificError;
}

}  // namespace

ServiceManager ServiceManager::FromEnvironment() {
    std::string folder = EnvironmentValue("QVN_SYSTEMD_DIR");
    std::string systemctl = EnvironmentValue("QVN_SYSTEMCTL");
    // An environment variable that is set but empty counts as unset and gets the default.
    return {folder.empty() ? std::string(kDefaultUnitFolder) : folder,
            systemctl.empty() ? std::string("systemctl") : systemctl};
}

std::string ServiceManager::UnitPath() const {
    return unit_folder + "/" + std::string(kServiceUnitName);
}

ServiceDisplay ServiceDisplay::FromEnvironment() {
    return {EnvironmentValue("DISPLAY"), EnvironmentValue("XAUTHORITY")};
}

std::optional<std::string> ServiceUnitText(std::string_view program_path,
                                           const ServiceDisplay& display) {
    const std::string settings[] = {"DISPLAY=" + display.display,
                                    "XAUTHORITY=" + display.xauthority};
    // Refused when the path is not absolute or holds a quote, a backslash or a control character,
    // or when either display value holds a control character.
    if (!SystemdTakesProgramPath(program_path) || HoldsControlCharacter(display.display) ||
        HoldsControlCharacter(display.xauthority)) {
        return std::nullopt;
    }
    std::string text =
        "[Unit]\n"
        "Description=QVN-Host\n"
        "After=network.target\n"
        "\n"
        "[Service]\n"
        "Type=notify\n"
        "ExecStart=" +
        UnitWord(program_path) + " /service\n";
    for (const std::string& setting : settings) {
        // An empty value leaves just "NAME=", which ends with '=', so an empty DISPLAY or
        // XAUTHORITY gets no Environment= line.
        if (!setting.ends_with('=')) {
            text += "Environment=" + UnitWord(setting) + "\n";
        }
    }
    text +=
        "\n"
        "[Install]\n"
        "WantedBy=multi-user.target\n";
    return text;
}

uint32_t OpenServiceManager(const ServiceManager& manager) {
    struct stat folder {};
    if (stat(manager.unit_folder.c_str(), &folder) != 0) {
        return ErrorOfErrno(errno);
    }
    if (!S_ISDIR(folder.st_mode)) {
        // A path that exists but is not a directory gets ENOTDIR and is not mapped to access
        // denied.
        return ENOTDIR;
    }
    // W_OK and X_OK are both needed, because creating and removing an entry in a directory takes
    // write and search rights.
    return access(manager.unit_folder.c_str(), W_OK | X_OK) == 0 ? 0 : ErrorOfErrno(errno);
}

bool ServiceUnitExists(const ServiceManager& manager) {
    struct stat unit {};
    // lstat does not follow links, so a dangling symlink at the unit path still counts as an
    // existing unit.
    return lstat(manager.UnitPath().c_str(), &unit) == 0;
}

uint32_t CreateServiceUnit(const ServiceManager& manager, std::string_view program_path,
                           const ServiceDisplay& display) {
    if (ServiceUnitExists(manager)) {
        return kErrorServiceExists;
    }
    const std::optional<std::string> text = ServiceUnitText(program_path, display);
    if (!text) {
        return kErrorInvalidParameter;
    }
    if (const int error = platform::ReplaceFileAtomically(manager.UnitPath(), *text, kUnitFileMode);
        error != 0) {
        return ErrorOfErrno(error);
    }
    // The reload comes first, so systemd knows the new file before it is asked to enable it.
    if (const uint32_t error = RunSystemctl(manager, {"daemon-reload"}); error != 0) {
        return error;
    }
    return RunSystemctl(manager, {"enable", "--now", std::string(kServiceUnitName)});
}

uint32_t DeleteServiceUnit(const ServiceManager& manager) {
    // Stopping and disabling come first, while systemd still knows the unit and can remove the
    // links that enabling created.
    if (const uint32_t error =
            RunSystemctl(manager, {"disable", "--now", std::string(kServiceUnitName)});
        error != 0) {
        return error;
    }
    if (unlink(manager.UnitPath().c_str()) != 0) {
        return ErrorOfErrno(errno);
    }
    // After the file is gone, the reload makes systemd drop the unit it had loaded.
    return RunSystemctl(manager, {"daemon-reload"});
}

}  // namespace qvn::host
