/*
 * Turns socket and service error numbers into words for log lines and pop-ups. Socket numbers go
 * to the shared platform words, except 10048, whose text carries the port. The text overload
 * parses decimal first and falls back to the shared no-words text. Service codes are looked up in
 * a small table, and their number is always appended.
 */
#include "host/messages/error_texts.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

#include "common/platform/socket_error_words.h"
#include "host/messages/lingvo_lib.h"

namespace qvn::host {
namespace {

constexpr std::string_view kSomeSystemError = "Some system error";

// The one socket error whose words the Host adds to the shared ones.
constexpr int64_t kPortInUse = 10048;
// Filled by FormatText with the port as decimal text; port 6000 gives "port 6000 already in use".
constexpr std::string_view kPortInUseWords = "port %u already in use";

constexpr std::pair<uint32_t, std::string_view> kServiceTexts[] = {
    {5, "Access Denied"},
    {997, "Operation is in progress"},
    {1060, "The specified service does not exist"},
    {1072, "The specified service has been marked for deletion"},
    {1073, "The specified service already exists"},
};

// Linear search returning the text of the first row whose code matches, else otherwise.
template <typename Code, size_t N>
std::string_view Lookup(const std::pair<Code, std::string_view> (&table)[N], Code code,
                        std::string_view otherwise) {
    const auto found = std::find_if(std::begin(table), std::end(table),
                                    [code](const auto& entry) { return entry.first == code; });
    return found == std::end(table) ? otherwise : found->second;
}

}  // namespace

std::string WinsockErrorText(int64_t code, uint32_t port) {
    if (code == kPortInUse) {
        return FormatText(kPortInUseWords, {std::to_string(port)});
    }
    return std::string(platform::SocketErrorWords(code));
}

std::string WinsockErrorText(std::string_view code_text, uint32_t port) {
    int64_t code = 0;
    const char* end = code_text.data() + code_text.size();
    const std::from_chars_result parsed = std::from_chars(code_text.data(), end, code);
    // The parse must use every character. "10048x" stops early and "99999999999999999999999" is
    // out of range, so both fall back, while "-1" parses and goes on to the shared words.
    if (code_text.empty() || parsed.ec != std::errc() || parsed.ptr != end) {
        return std::string(platform::kNoSocketErrorWords);
    }
    return WinsockErrorText(code, port);
}

std::string ServiceErrorText(uint32_t code) {
    // No space follows the colon: 42 gives "Some system error (error code:42)".
    return std::string(Lookup(kServiceTexts, code, kSomeSystemError)) +
           " (error code:" + std::to_string(code) + ")";
}

}  // namespace qvn::host
