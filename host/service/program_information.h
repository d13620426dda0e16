// What `qvn_host --help` and `qvn_host --version` print: the switches, as the
// manual page qvn_host(8) lists them, and the suite's version. They are
// answered before anything else starts, so neither needs a display nor
// touches the settings.
//
//   if (std::optional<int> exit_code = AnswerInformationRequest(arguments, std::cout)) {
//       return *exit_code; }
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qvn::host {

// When the first argument (program name excluded) is "--help" or "--version",
// prints the answer and returns the process's exit code; otherwise nothing.
std::optional<int> AnswerInformationRequest(const std::vector<std::string>& arguments,
                                            std::ostream& output);

}  // namespace qvn::host
