/*
 * Parses the qvnctl command line into CtlOptions or the text of a usage error. ParseCtlArguments
 * splits the arguments into options and plain words; each option is found in a fixed table whose
 * entry applies its value to the options. After all options are applied, ApplyWords reads the
 * words as a command, a power action where one is needed, and host names, then checks what each
 * command requires. The first error stops the parse and is returned with no options.
 */
#include "admin/ctl/ctl_options.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <string_view>

#include "admin/ctl/ctl_texts.h"

namespace qvn::admin {
namespace {

// One day in seconds, the largest --timeout accepted.
constexpr int kMaxTimeoutSeconds = 86400;

struct CommandWord {
    std::string_view word;
    CtlCommand command;
};

// Each entry is matched exactly, and case matters, against the first word.
constexpr CommandWord kCommands[] = {
    {"list", CtlCommand::List},
    {"status", CtlCommand::Status},
    {"screenshot", CtlCommand::Screenshot},
    {"power", CtlCommand::Power},
};

// from_chars accepts a leading minus but no plus sign or spaces, and the end check refuses
// trailing text: "12s" and "" give nullopt, while "-5" gives -5 for the caller's range check.
std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// What an option does with its value; the text of a usage error, or empty.
using ValueOption = std::function<std::string(CtlOptions&, const std::string&)>;

struct OptionRow {
    std::string_view name;
    bool takes_value;
    ValueOption apply;
};

const std::vector<OptionRow>& Options() {
    // The table is built once, on first use; repeating an option overwrites the value set earlier.
    static const std::vector<OptionRow> rows = {
        {"--all", false,
         [](CtlOptions& o, const std::string&) {
             o.all = true;
             return std::string();
         }},
        {"--json", false,
         [](CtlOptions& o, const std::string&) {
             o.json = true;
             return std::string();
         }},
        {"--yes", false,
         [](CtlOptions& o, const std::string&) {
             o.yes = true;
             return std::string();
         }},
        {"--data-dir", true,
         [](CtlOptions& o, const std::string& v) {
             o.data_dir = v;
             return std::string();
         }},
        {"--master-key-file", true,
         [](CtlOptions& o, const std::string& v) {
             o.master_key_file = v;
             return std::string();
         }},
        {"--key-file", true,
         [](CtlOptions& o, const std::string& v) {
             o.key_file = v;
             return std::string();
         }},
        {"--output", true,
         [](CtlOptions& o, const std::string& v) {
             o.output = v;
             return std::string();
         }},
        {"--timeout", true,
         [](CtlOptions& o, const std::string& v) -> std::string {
             const std::optional<int> seconds = WholeNumber(v);
             // Only 1 to 86400 is accepted; "0", "-1" and "90000" all give BadTimeout.
             if (!seconds || *seconds < 1 || *seconds > kMaxTimeoutSeconds) {
                 return std::string(CtlTextOf(CtlText::BadTimeout));
             }
             o.timeout_seconds = *seconds;
             return "";
         }},
        {"--depth", true,
         [](CtlOptions& o, const std::string& v) -> std::string {
             const std::optional<int> bits = WholeNumber(v);
             // Only 8, 16 or 32 bits are accepted, so "24" is refused.
             if (!bits || (*bits != 8 && *bits != 16 && *bits != 32)) {
                 return std::string(CtlTextOf(CtlText::BadDepth));
             }
             o.depth_bits = bits;
             return "";
         }},
    };
    return rows;
}

const OptionRow* FindOption(std::string_view name) {
    for (const OptionRow& row : Options()) {
        if (row.name == name) {
            return &row;
        }
    }
    return nullptr;
}

CtlParse Refuse(std::string error) {
    return {std::nullopt, std::move(error)};
}

// The words that are not options: the command, then its arguments.
std::string ApplyWords(CtlOptions& options, const std::vector<std::string>& words) {
    if (words.empty()) {
        return std::string(CtlTextOf(CtlText::MissingCommand));
    }
    const auto* command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                       [&](const CommandWord& c) { return c.word == words[0]; });
    if (command == std::end(kCommands)) {
        return FormatCtlText(CtlText::UnknownCommand, {words[0]});
    }
    options.command = command->command;
    auto first_host = words.begin() + 1;
    if (options.command == CtlCommand::Power) {
        // The power action is the word right after "power"; with no word there, or one
        // FindPowerCommand does not know, the same BadPowerAction error applies, and host names
        // start one word later.
        options.power = words.size() > 1 ? FindPowerCommand(words[1]) : nullptr;
        if (options.power == nullptr) {
            return std::string(CtlTextOf(CtlText::BadPowerAction));
        }
        ++first_host;
    }
    options.hosts.assign(first_host, words.end());
    // list needs no hosts; every other command needs at least one host or --all.
    if (options.command != CtlCommand::List && options.hosts.empty() && !options.all) {
        return std::string(CtlTextOf(CtlText::NoHosts));
    }
    // Checked here rather than in the option table because --output may come before or after the
    // words.
    if (options.command == CtlCommand::Screenshot && !options.output) {
        return std::string(CtlTextOf(CtlText::OutputNeeded));
    }
    return "";
}

}  // namespace

CtlParse ParseCtlArguments(const std::vector<std::string>& arguments) {
    CtlOptions options;
    std::vector<std::string> words;
    for (size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        // Anything not starting with "--", such as "-x", is taken as a word; "--" itself goes to
        // the option lookup and is refused as UnknownOption.
        if (argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
            words.push_back(argument);
            continue;
        }
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const OptionRow* option = FindOption(name);
        // A flag written with "=", such as "--json=1", is refused as UnknownOption.
        if (option == nullptr || (!option->takes_value && equals != std::string::npos)) {
            return Refuse(FormatCtlText(CtlText::UnknownOption, {argument}));
        }
        std::string value;
        if (option->takes_value) {
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
            } else if (index + 1 < arguments.size()) {
                // The next argument is taken as the value even if it starts with "--": "--output
                // --json" sets output to "--json".
                value = arguments[++index];
            } else {
                return Refuse(FormatCtlText(CtlText::OptionNeedsValue, {name}));
            }
        }
        if (std::string error = option->apply(options, value); !error.empty()) {
            return Refuse(std::move(error));
        }
    }
    // Words are read only after every option is applied, so "--all status" and "status --all"
    // parse alike.
    if (std::string error = ApplyWords(options, words); !error.empty()) {
        return Refuse(std::move(error));
    }
    return {std::move(options), ""};
}

}  // namespace qvn::admin
