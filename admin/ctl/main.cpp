// qvnctl: the Admin Module's console for scripts and cron jobs.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "admin/addressbook/address_book.h"
#include "admin/ctl/ctl_options.h"
#include "admin/ctl/ctl_session.h"
#include "admin/ctl/ctl_targets.h"
#include "admin/ctl/ctl_terminal.h"
#include "admin/ctl/ctl_texts.h"
#include "admin/keys/master_key.h"
#include "admin/messages/lingvo_lib.h"
#include "admin/settings/admin_settings.h"
#include "common/platform/folders.h"
#include "common/platform/program_information.h"

namespace qvn::admin {
namespace {

// Exit codes: 0 when every Host succeeded (and for list), 1 when at least one Host failed or a
// folder, file or key could not be used, and 2 for usage errors and for power commands refused off
// a terminal without --yes.
constexpr int kAllSucceeded = 0;
constexpr int kSomeFailed = 1;
constexpr int kUsageError = 2;

// PrintResult indexes this array with the integer value of result.kind, so the order must follow
// that enum's values and every kind must stay below five.
constexpr const char* kKindNames[] = {"Error", "Information", "Warning", "Success", "Notice"};

// Prints the parser's or resolver's message, then the hint line, and returns 2, so every usage
// error ends the same way.
int UsageError(const std::string& message) {
    std::cerr << message << '\n' << CtlTextOf(CtlText::UsageHint) << '\n';
    return kUsageError;
}

// --data-dir wins over the platform's data folder. The result is nullopt only when the platform
// lookup reports a nonzero errno value; that value is printed as text, and Run turns the nullopt
// into exit code 1.
std::optional<std::string> DataFolderOf(const CtlOptions& options) {
    if (options.data_dir) {
        return *options.data_dir;
    }
    platform::FolderResult folder = platform::DataFolder();
    if (folder.error != 0) {
        std::cerr << FormatCtlText(CtlText::NoDataFolder, {std::strerror(folder.error)}) << '\n';
        return std::nullopt;
    }
    return folder.path;
}

int List(const WorkStationList& book, bool json) {
    for (const auto& record : book) {
        const bool keyed = !record->SecurityKey.empty();
        if (json) {
            // An indent of -1 keeps each object on one line, and the replace handler substitutes
            // invalid UTF-8 in names instead of throwing.
            std::cout << nlohmann::json{{"host", record->DisplayName},
                                        {"address", record->Address()},
                                        {"port", record->Port},
                                        {"key_stored", keyed}}
                             .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                      << '\n';
        } else {
            std::cout << FormatCtlText(
                             CtlText::ListLine,
                             {record->DisplayName, record->Address(), std::to_string(record->Port),
                              CtlTextOf(keyed ? CtlText::KeyStored : CtlText::NoKeyStored)})
                      << '\n';
        }
    }
    return kAllSucceeded;
}

// The first line of a key file; false (with a message) when it cannot be read.
bool ReadKeyFile(const std::string& path, OctetString& key) {
    // ReadFirstLine reports failure with nullopt and leaves an errno value in error, which
    // strerror turns into the printed text.
    int error = 0;
    std::optional<OctetString> line = ReadFirstLine(path.c_str(), error);
    if (!line) {
        std::cerr << FormatCtlText(CtlText::CannotReadFile, {path, std::strerror(error)}) << '\n';
        return false;
    }
    key = std::move(*line);
    return true;
}

// The Master Key that opens the stored keys, when the Hosts have any: from
// the file, else asked on a terminal. False when it cannot be used.
bool OpenStoredKeys(const CtlOptions& options, const std::string& data_folder,
                    WorkingKeyStore& working_key) {
    // The Master Key file is tried first, then a terminal prompt. With neither, the function
    // returns true and working_key stays unset, so Hosts with stored keys fail in the session; the
    // test's "stored key without the Master Key" case exits 1 with that text.
    OctetString master_key;
    if (options.master_key_file) {
        if (!ReadKeyFile(*options.master_key_file, master_key)) {
            return false;
        }
    } else if (StandardInputIsTerminal()) {
        master_key = AskOnTerminal(CtlTextOf(CtlText::MasterKeyPrompt), false);
    } else {
        return true;  // Hosts that need their stored keys fail with a clear text
    }
    // An empty stored hash means no Master Key check is set up, so any given key counts as
    // matching.
    const AdminStartupValues values = ReadAdminSettings(AdminIniPath(data_folder));
    const MasterKeyCheck check = values.MasterKeyHash.empty()
                                     ? MasterKeyCheck::Matches
                                     : CheckMasterKey(master_key, values.MasterKeyHash);
    // The working key is derived only from a matching key, and the plain Master Key is wiped
    // whether it matched or not, before any return.
    if (check == MasterKeyCheck::Matches) {
        working_key.SetFromMasterKey(master_key);
    }
    WipeOctets(master_key);
    if (check != MasterKeyCheck::Matches) {
        // Any check result other than Matches or Wrong is reported as the crypto library missing.
        std::cerr << CtlTextOf(check == MasterKeyCheck::Wrong ? CtlText::WrongMasterKey
                                                              : CtlText::CryptoLibraryMissing)
                  << '\n';
        return false;
    }
    return true;
}

// On a terminal the question; elsewhere only --yes lets power commands go.
std::optional<int> ConfirmPower(const CtlOptions& options) {
    // --yes skips the question everywhere. nullopt means go ahead; a value is the exit code Run
    // ends with.
    if (options.yes) {
        return std::nullopt;
    }
    const std::string_view word = AdminTextOf(options.power->confirmation_word);
    // Off a terminal (cron, scripts, the tests' /dev/null input) the command is refused with exit
    // 2 before any Host is contacted; the test then checks that the Host recorded no power call.
    if (!StandardInputIsTerminal()) {
        std::cerr << FormatCtlText(CtlText::PowerNeedsYes, {options.power->ctl_word}) << '\n';
        return kUsageError;
    }
    const std::string question = FormatAdminText(AdminText::PowerConfirmation, {word}) +
                                 std::string(CtlTextOf(CtlText::ConfirmSuffix));
    const OctetString answer = AskOnTerminal(question, true);
    // Only these four exact answers confirm. Anything else, including an empty line, cancels with
    // exit 1.
    if (answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes") {
        return std::nullopt;
    }
    std::cerr << CtlTextOf(CtlText::PowerCancelled) << '\n';
    return kSomeFailed;
}

// Maps --depth bits to a depth code: 8 gives 0, 16 gives 1, and any other value (such as 32) gives
// 3. Without --depth the code stays unset.
std::optional<uint8_t> DepthCode(const std::optional<int>& bits) {
    if (!bits) {
        return std::nullopt;
    }
    return *bits == 8 ? 0 : *bits == 16 ? 1 : 3;
}

// Plain output prints the session's text, and for a success with facts it appends the details on
// the same line. JSON output prints one object per Host; the facts, and the screenshot file with
// its width and height, appear only when present.
void PrintResult(const CtlHostResult& result, bool json) {
    const std::optional<ConnectionFacts>& facts = result.facts;
    if (!json) {
        std::cout << result.text;
        if (facts && result.succeeded) {
            std::cout << FormatCtlText(CtlText::ConnectedDetails,
                                       {facts->HostVersion, std::to_string(facts->HostPlatform),
                                        facts->HostIsService != 0 ? "yes" : "no",
                                        std::to_string(facts->HostSecurityLevel)});
        }
        std::cout << '\n';
        return;
    }
    nlohmann::json line = {
        {"host", result.target.name}, {"address", result.target.address},
        {"port", result.target.port}, {"state", result.succeeded ? "connected" : "failed"},
        {"text", result.text},        {"kind", kKindNames[static_cast<int>(result.kind)]}};
    // Version fields appear whenever facts exist, independent of success. The test expects them
    // absent for an unreachable Host.
    if (facts) {
        line["version"] = facts->HostVersion;
        line["platform"] = facts->HostPlatform;
        line["service"] = facts->HostIsService != 0;
        line["security_level"] = facts->HostSecurityLevel;
    }
    if (!result.file.empty()) {
        line["file"] = result.file;
        line["width"] = result.width;
        line["height"] = result.height;
    }
    std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// Steps in order: parse, find the data folder, load the book (list ends here), resolve targets,
// confirm power, build the settings, read the key file, prepare the screenshot output, open stored
// keys if needed, run the sessions, print. Power is confirmed before any key is read or any Host
// is contacted.
int Run(const std::vector<std::string>& arguments) {
    CtlParse parsed = ParseCtlArguments(arguments);
    if (!parsed.options) {
        return UsageError(parsed.error);
    }
    const CtlOptions& options = *parsed.options;
    const std::optional<std::string> data_folder = DataFolderOf(options);
    if (!data_folder) {
        return kSomeFailed;
    }
    const LoadedAddressBook book = LoadAddressBook(AddressBookPath(*data_folder));
    if (options.command == CtlCommand::List) {
        return List(book.WorkStations, options.json);
    }
    const CtlTargets targets = ResolveTargets(options.hosts, options.all, book.WorkStations);
    if (!targets.error.empty()) {
        return UsageError(targets.error);
    }
    if (options.command == CtlCommand::Power) {
        if (std::optional<int> refused = ConfirmPower(options)) {
            return *refused;
        }
    }
    CtlSessionSettings settings;
    settings.command = options.command;
    settings.power = options.power;
    settings.depth_code = DepthCode(options.depth_bits);
    settings.timeout = std::chrono::seconds(options.timeout_seconds);
    // The --key-file text lands in settings.key_text. Each later return path wipes it.
    if (options.key_file && !ReadKeyFile(*options.key_file, settings.key_text)) {
        return kSomeFailed;
    }
    if (options.command == CtlCommand::Screenshot) {
        settings.output = *options.output;
        settings.output_is_folder = targets.targets.size() > 1;
        if (settings.output_is_folder) {
            std::error_code ignored;
            std::filesystem::create_directories(settings.output, ignored);
        }
    }
    WorkingKeyStore working_key;
    // The Master Key is read or asked for only when some target carries a sealed stored key, so
    // runs that name Hosts by address never prompt.
    const bool keys_stored =
        std::any_of(targets.targets.begin(), targets.targets.end(),
                    [](const CtlTarget& target) { return !target.sealed_key.empty(); });
    if (keys_stored && !OpenStoredKeys(options, *data_folder, working_key)) {
        WipeOctets(settings.key_text);
        return kSomeFailed;
    }
    const std::vector<CtlHostResult> results =
        RunCtlSession(targets.targets, settings, working_key);
    WipeOctets(settings.key_text);
    bool all_succeeded = true;
    // Every result is printed before the exit code is chosen; a single failure makes it 1.
    for (const CtlHostResult& result : results) {
        PrintResult(result, options.json);
        all_succeeded = all_succeeded && result.succeeded;
    }
    return all_succeeded ? kAllSucceeded : kSomeFailed;
}

}  // namespace
}  // namespace qvn::admin

int main(int argc, char** argv) {
    // argv[0] is dropped. AnswerInformationRequest answers --help and --version with an exit code,
    // as the tests check; otherwise it returns nullopt and Run takes over.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (std::optional<int> exit_code = qvn::platform::AnswerInformationRequest(
            arguments, {"qvnctl", qvn::admin::CtlTextOf(qvn::admin::CtlText::Usage)}, std::cout)) {
        return *exit_code;
    }
    return qvn::admin::Run(arguments);
}
