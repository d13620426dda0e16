/*
 * Maps a protocol failure, together with the connection's state, to the host's log line, the
 * console's message with its kind, and a reason code. All texts live in one constant table.
 * FindRow scans the table in order and takes the first row whose failure matches and whose
 * condition holds, so row order decides between overlapping conditions. FillPlaceholders then puts
 * the peer address or display name, a reason and a number into that row's format.
 */
#include "common/protocol/failure_texts.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace qvn::protocol {
namespace {

using enum ProtocolFailure;
using enum FailureCondition;
using enum MainMessageKind;

// Host formats take three texts: the peer, the reason in parentheses, and a trailing part. In
// kHostDisconnected the third text follows the parenthesis directly, so that suffix carries its
// own leading ".error:".
constexpr const char* kHostRejected = "Connection of %s was rejected (%s). error:%s";
constexpr const char* kHostClosed = "Connection with %s was closed by localhost (%s). error:%s";
constexpr const char* kHostDisconnected = "Host %s has disconnected (%s)%s";
constexpr const char* kKeyMismatch = "security key doesn't match";
constexpr const char* kLinkError = "link's synchronization error";
constexpr const char* kConsoleKeyMismatch =
    "Connection with \"%s\" was rejected (security key doesn't match). error:d%d";
constexpr const char* kConsoleLinkError =
    "Connection with \"%s\" was rejected (link's synchronization error). error:d%d";

// console_number of a row whose "%d" is the socket error number.
constexpr int kSocketCode = -1;

// Rows of one failure sit together and their conditions split the context between them. For
// CloseNoticeReceived before authentication, the key-use flag picks the console text while the
// host says the key does not match either way. The refusal rows have a console number of 0 because
// their formats hold no "%d".
constexpr std::array<FailureTextRow, 13> kFailureTexts = {{
    {CloseNoticeReceived, BeforeAuthenticationWithKey, kHostRejected, kKeyMismatch, "d1",
     kConsoleKeyMismatch, 1, Warning},
    {CloseNoticeReceived, BeforeAuthenticationWithoutKey, kHostRejected, kKeyMismatch, "d1",
     kConsoleLinkError, 1, Warning},
    {CloseNoticeReceived, AfterAuthentication, kHostRejected, kLinkError, "d1", kConsoleLinkError,
     1, Warning},
    {HeaderCheckFailed, BeforeAuthentication, kHostRejected, kKeyMismatch, "d2",
     kConsoleKeyMismatch, 2, Warning},
    {HeaderCheckFailed, AfterAuthentication, kHostRejected, kLinkError, "d2", kConsoleLinkError, 2,
     Warning},
    {LimitReached, Always,
     "Connection with %s was rejected by localhost (maximum number of connections was exceeded)",
     nullptr, nullptr,
     "Connection with \"%s\" was rejected (maximum number of the connections is exceed)", 0,
     Warning},
    {FilterDenied, Always,
     "Connection with %s was rejected by localhost (this IP Address is denied by IP filter)",
     nullptr, nullptr,
     "Connection with \"%s\" was rejected (your IP address is denied by the IP Filter)", 0,
     Warning},
    {HostAuthFailed, Always, nullptr, nullptr, nullptr,
     "Connection with \"%s\" was rejected (reason see in logfile on the remote computer)", 0,
     Warning},
    {ProbesUnanswered, BeforeAuthentication, kHostClosed, "remote host is not responding", "t2",
     "Unable to connect to \"%s\" (remote host is not responding). error:t%d", 2, Error},
    {ProbesUnanswered, AfterAuthentication, kHostClosed, "remote host is not responding", "t2",
     "Connection with \"%s\" was closed by localhost (remote host is not responding). error:t%d", 2,
     Warning},
    {MessageIncomplete, Always, kHostClosed, "data receiving timed out", "t1",
     "Connection with \"%s\" was closed by localhost (data receiving timed out). error:t%d", 1,
     Warning},
    {ReadFailed, PeerClosed, kHostDisconnected, nullptr, nullptr, "\"%s\" has disconnected (%s)",
     kSocketCode, Notice},
    {ReadFailed, OtherSocketError, kHostDisconnected, nullptr, nullptr,
     "\"%s\" has disconnected (%s). error:s%d", kSocketCode, Error},
}};

// A read that fails with this code counts as PeerClosed, just like code 0, rather than as
// OtherSocketError.
constexpr int kConnectionResetCode = 10054;

// The two socket conditions are exact complements, as are BeforeAuthentication and
// AfterAuthentication.
bool ConditionHolds(FailureCondition condition, const FailureContext& context) {
    switch (condition) {
        case Always:
            return true;
        case BeforeAuthentication:
            return !context.authenticated;
        case AfterAuthentication:
            return context.authenticated;
        case BeforeAuthenticationWithKey:
            return !context.authenticated && context.key_use;
        case BeforeAuthenticationWithoutKey:
            return !context.authenticated && !context.key_use;
        case PeerClosed:
            return context.socket_error_code == 0 ||
                   context.socket_error_code == kConnectionResetCode;
        case OtherSocketError:
            return context.socket_error_code != 0 &&
                   context.socket_error_code != kConnectionResetCode;
    }
    return false;
}

// The search is linear in table order and the first match wins, so a broader condition placed
// earlier would hide the rows after it.
const FailureTextRow& FindRow(ProtocolFailure failure, const FailureContext& context) {
    const auto* found =
        std::find_if(kFailureTexts.begin(), kFailureTexts.end(), [&](const FailureTextRow& row) {
            return row.failure == failure && ConditionHolds(row.condition, context);
        });
    // Every failure has rows whose conditions cover every context.
    return found != kFailureTexts.end() ? *found : kFailureTexts.back();
}

// Replaces each "%s" with the next text and each "%d" with number, in order.
// Texts are inserted as they are, so a "%" inside them is never read as a
// placeholder.
std::string FillPlaceholders(std::string_view format, std::initializer_list<std::string_view> texts,
                             std::string_view number) {
    std::string result;
    const auto* next_text = texts.begin();
    // Scans the format once. A "%" not followed by "s" or "d", or standing last, is copied as it
    // is. Every "%d" gets the same number, so "error:d%d" with "1" gives "error:d1".
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            // Once the texts run out, each further "%s" becomes empty; texts beyond the format's
            // "%s" count are ignored.
            result += next_text != texts.end() ? *next_text++ : std::string_view();
            ++i;
        } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd') {
            result += number;
            ++i;
        } else {
            result += format[i];
        }
    }
    return result;
}

}  // namespace

std::span<const FailureTextRow> FailureTextTable() {
    return kFailureTexts;
}

std::string ReasonCode(ProtocolFailure failure, const FailureContext& context) {
    const FailureTextRow& row = FindRow(failure, context);
    // Rows without a code, which are the refusal rows and both ReadFailed rows, give the context's
    // socket number as decimal text, such as "10060", or "0" in a default context.
    return row.reason_code ? row.reason_code : std::to_string(context.socket_error_code);
}

std::optional<std::string> HostFailureText(ProtocolFailure failure, const FailureContext& context,
                                           std::string_view peer_address,
                                           std::string_view socket_error_text) {
    const FailureTextRow& row = FindRow(failure, context);
    // HostAuthFailed's row is the only one without a host format, so it alone gives nothing here.
    if (row.host_format == nullptr) {
        return std::nullopt;
    }
    // Only a read failure other than a peer close appends a suffix, for example ".error:10060". A
    // peer close ends at the parenthesis.
    const std::string code_suffix = row.condition == OtherSocketError
                                        ? ".error:" + std::to_string(context.socket_error_code)
                                        : std::string();
    // The second text is the row's reason, or the caller's socket error text if the row has none.
    // The third is the row's code, or the suffix. No host format holds "%d", so the number is left
    // empty.
    return FillPlaceholders(row.host_format,
                            {peer_address, row.host_reason ? row.host_reason : socket_error_text,
                             row.reason_code ? row.reason_code : code_suffix},
                            {});
}

ConsoleFailureMessage ConsoleFailureText(ProtocolFailure failure, const FailureContext& context,
                                         std::string_view display_name,
                                         std::string_view socket_error_text) {
    const FailureTextRow& row = FindRow(failure, context);
    // ReadFailed rows show the socket number; other rows use their fixed 1 or 2, so "error:t%d"
    // with 2 gives "error:t2".
    const int number =
        row.console_number == kSocketCode ? context.socket_error_code : row.console_number;
    // Only ReadFailed console formats have a second "%s", so elsewhere socket_error_text goes
    // unused.
    return {FillPlaceholders(row.console_format, {display_name, socket_error_text},
                             std::to_string(number)),
            row.console_kind};
}

}  // namespace qvn::protocol
