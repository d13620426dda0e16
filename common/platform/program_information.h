// The two requests that every program of the suite answers when they come as
// its first argument: "--help" prints the program's usage text, "--version"
// its name and the suite's version. Programs answer them before anything
// else starts, so neither needs a display nor touches settings.
//
//   if (std::optional<int> exit_code = AnswerInformationRequest(arguments, {"qvnctl", kUsage},
//                                                               std::cout)) { return *exit_code; }
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qvn::platform {

struct ProgramInformation {
    std::string_view name;   // the command, e.g. "qvn_host"
    std::string_view usage;  // the --help text, ending with a line feed
};

// When the first argument (program name excluded) is "--help" or "--version",
// prints the answer and returns the process's exit code (1 when the output
// could not be written); otherwise nothing.
std::optional<int> AnswerInformationRequest(const std::vector<std::string>& arguments,
                                            const ProgramInformation& program,
                                            std::ostream& output);

}  // namespace qvn::platform
