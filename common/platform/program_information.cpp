/*
 * Answers a leading "--help" or "--version" argument by writing the usage text or a
 * name-and-version line, then turns the stream's state into the exit code.
 */
#include "common/platform/program_information.h"

namespace qvn::platform {

std::optional<int> AnswerInformationRequest(const std::vector<std::string>& arguments,
                                            const ProgramInformation& program,
                                            std::ostream& output) {
    if (arguments.empty()) {
        return std::nullopt;
    }
    if (arguments.front() == "--help") {
        output << program.usage;
    } else if (arguments.front() == "--version") {
        output << program.name << " (Quorvane Control) " << QVN_SUITE_VERSION << "\n";
    } else {
        return std::nullopt;
    }
    // Flushing first makes a failed write show in the stream state that chooses 0 or 1.
    output.flush();
    return output ? 0 : 1;
}

}  // namespace qvn::platform
