// Reason texts and codes of protocol failures for both ends, kept in one
// table: the host's event-log line and the console's message-list entry with
// its message kind.
//
//   auto line = HostFailureText(ProtocolFailure::ProbesUnanswered, {}, "10.0.0.7", "");
//   auto entry = ConsoleFailureText(ProtocolFailure::LimitReached, {}, "Office", "");
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qvn::protocol {

enum class ProtocolFailure {
    CloseNoticeReceived,  // "d1"
    HeaderCheckFailed,    // "d2"
    LimitReached,
    FilterDenied,
    HostAuthFailed,
    ProbesUnanswered,   // "t2"
    MessageIncomplete,  // "t1"
    ReadFailed,         // the socket error number
};

// Kinds of the console's message list.
enum class MainMessageKind : uint8_t {
    Error = 0,
    Information = 1,
    Warning = 2,
    Success = 3,
    Notice = 4,
};

// What a text depends on besides the failure itself.
struct FailureContext {
    bool authenticated = false;
    bool key_use = false;       // console: the key-use flag of the Challenge
    int socket_error_code = 0;  // Winsock number of a failed read; 0 when the peer closed
};

enum class FailureCondition {
    Always,
    BeforeAuthentication,
    AfterAuthentication,
    BeforeAuthenticationWithKey,
    BeforeAuthenticationWithoutKey,
    PeerClosed,  // socket code 0 or 10054
    OtherSocketError,
};

// One row: the first row of a failure whose condition holds gives the texts.
// Host texts take the peer's address, then host_reason (or the socket error
// text), then reason_code (or, after a read failure, ".error:" and the code).
// Console texts take the display name, the socket error text where they have
// a second "%s", and console_number (or the socket code) for "%d".
struct FailureTextRow {
    ProtocolFailure failure;
    FailureCondition condition;
    const char* host_format;  // nullptr: the host logs nothing of its own here
    const char* host_reason;
    const char* reason_code;  // nullptr: the socket error number is the code
    const char* console_format;
    int console_number;
    MainMessageKind console_kind;
};

std::span<const FailureTextRow> FailureTextTable();

// The reason code: "d1", "d2", "t1", "t2", or the socket error number.
std::string ReasonCode(ProtocolFailure failure, const FailureContext& context);

// The host's log line; empty where the host has no text of this table.
std::optional<std::string> HostFailureText(ProtocolFailure failure, const FailureContext& context,
                                           std::string_view peer_address,
                                           std::string_view socket_error_text);

struct ConsoleFailureMessage {
    std::string text;
    MainMessageKind kind;
};

ConsoleFailureMessage ConsoleFailureText(ProtocolFailure failure, const FailureContext& context,
                                         std::string_view display_name,
                                         std::string_view socket_error_text);

}  // namespace qvn::protocol
