// A second process for the platform tests. Usage:
//   platform_test_helper [--as-nobody] <command> <arguments...>
//     set-values <key path> <name prefix> <count>    REG_DWORD <prefix><i> = i
//     rewrite-forever <key path> <value name>        two large texts by turns
//     ini-set-values <file> <section> <prefix> <count>
//     hold-mutex <name>                              prints "held" or "exists", waits
//     post <class> <message> <wParam> <lParam>
// Exits with 0, or with the errno of the first failure.
#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/platform/class_window.h"
#include "common/platform/ini_file.h"
#include "common/platform/named_mutex.h"
#include "common/platform/registry.h"

namespace {

using namespace qvn::platform;

// Used as both the user id and the group id that --as-nobody switches to.
constexpr uid_t kNobody = 65534;
// Returned for every usage error, including a failed switch to nobody.
constexpr int kUsageError = 100;

// Arguments: key path, name prefix, count. It writes DWORD values prefix0 to prefix(count-1), each
// equal to its index, and stops at the first nonzero error.
int SetValues(const std::vector<std::string>& arguments) {
    RegistryOpenResult opened =
        RegistryKey::OpenForWriting(RegistryHive::CurrentUser, arguments[0]);
    if (!opened.key) {
        return opened.error;
    }
    for (int index = 0; index < std::stoi(arguments[2]); ++index) {
        std::string name = arguments[1] + std::to_string(index);
        if (int error = opened.key->SetValue(name, RegistryValue::Dword(index)); error != 0) {
            return error;
        }
    }
    return 0;
}

// Writes 256 KiB strings of 'A' and of 'B' into one value by turns. It returns only when a write
// fails, so the test has to kill it.
int RewriteForever(const std::vector<std::string>& arguments) {
    RegistryOpenResult opened =
        RegistryKey::OpenForWriting(RegistryHive::CurrentUser, arguments[0]);
    if (!opened.key) {
        return opened.error;
    }
    for (char filler = 'A';; filler = filler == 'A' ? 'B' : 'A') {
        std::string text(256 * 1024, filler);
        if (int error = opened.key->SetValue(arguments[1], RegistryValue::String(text));
            error != 0) {
            return error;
        }
    }
}

// Arguments: file, section, key prefix, count. Each WriteIniInteger is a separate locked rewrite
// of the file.
int IniSetValues(const std::vector<std::string>& arguments) {
    for (int index = 0; index < std::stoi(arguments[3]); ++index) {
        std::string key = arguments[2] + std::to_string(index);
        if (int error = WriteIniInteger(arguments[0], arguments[1], key, index); error != 0) {
            return error;
        }
    }
    return 0;
}

// The word is flushed at once so that the parent's ReadLine sees it through the pipe. Pausing for
// ever keeps `result`, and with it the flock, alive until the process is killed.
int HoldMutex(const std::vector<std::string>& arguments) {
    NamedMutexResult result = NamedMutex::Create(arguments[0]);
    std::puts(result.mutex ? "held" : (result.already_exists ? "exists" : "failed"));
    std::fflush(stdout);
    for (;;) {
        pause();
    }
}

int Post(const std::vector<std::string>& arguments) {
    // Arguments are parsed as unsigned long and narrowed to 32 bits; "4294967295" stays
    // 0xFFFFFFFF.
    auto number = [&](std::size_t at) { return static_cast<uint32_t>(std::stoul(arguments[at])); };
    return PostMessageToClass(arguments[0], number(1), number(2), number(3));
}

struct Command {
    const char* name;
    // Counts the arguments after the command name.
    std::size_t argument_count;
    int (*run)(const std::vector<std::string>&);
};

constexpr Command kCommands[] = {
    {"set-values", 3, SetValues},
    {"rewrite-forever", 2, RewriteForever},
    {"ini-set-values", 4, IniSetValues},
    {"hold-mutex", 1, HoldMutex},
    {"post", 4, Post},
};

bool BecomeNobody() {
    // Groups and group id are dropped first, because once setuid leaves root the process can no
    // longer change them.
    return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && arguments.front() == "--as-nobody") {
        if (!BecomeNobody()) {
            return kUsageError;
        }
        arguments.erase(arguments.begin());
    }
    if (arguments.empty()) {
        return kUsageError;
    }
    for (const Command& command : kCommands) {
        // A known command with the wrong number of arguments matches nothing and falls through to
        // kUsageError.
        if (arguments.front() == command.name && arguments.size() == command.argument_count + 1) {
            arguments.erase(arguments.begin());
            // An exit status holds 8 bits, so errnos above 255 are capped rather than wrapped.
            return std::min(command.run(arguments), 255);
        }
    }
    return kUsageError;
}
