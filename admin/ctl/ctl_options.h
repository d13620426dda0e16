// qvnctl's command line: the command, its Hosts and the options, checked
// before anything connects. Options may come before or after the command,
// as "--name value" or "--name=value".
//
//   CtlParse parsed = ParseCtlArguments({"--json", "status", "lab-3", "10.0.0.7:5300"});
//   if (!parsed.options) { std::cerr << parsed.error; return 2; }
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "admin/messages/power_commands.h"

namespace qvn::admin {

enum class CtlCommand { List, Status, Screenshot, Power };

inline constexpr int kDefaultTimeoutSeconds = 15;

struct CtlOptions {
    CtlCommand command = CtlCommand::List;
    const PowerCommand* power = nullptr;  // for Power
    std::vector<std::string> hosts;
    bool all = false;
    std::optional<std::string> data_dir;
    std::optional<std::string> master_key_file;
    std::optional<std::string> key_file;
    std::optional<std::string> output;
    std::optional<int> depth_bits;  // 8, 16 or 32
    int timeout_seconds = kDefaultTimeoutSeconds;
    bool json = false;
    bool yes = false;
};

struct CtlParse {
    std::optional<CtlOptions> options;
    std::string error;  // the usage error when options is empty
};

// arguments: the command line without the program name.
CtlParse ParseCtlArguments(const std::vector<std::string>& arguments);

}  // namespace qvn::admin
