/*
 * Checks the failure texts through table-driven cases. It covers host log lines and console
 * entries for each failure across authentication, key-use and socket-code contexts, plus reason
 * codes and literal insertion of names. Each context is written as {authenticated, key_use,
 * socket_error_code}.
 */
#include "common/protocol/failure_texts.h"

#include <gtest/gtest.h>

namespace qvn::protocol {
namespace {

using enum ProtocolFailure;

TEST(FailureTextsTest, HostLogLinesByFailureAndState) {
    struct Case {
        ProtocolFailure failure;
        FailureContext context;
        const char* expected;
    };
    // Key use changes no host text. Both CloseNoticeReceived rows before authentication say
    // "security key doesn't match", so {false, false, 0} gives that text as well.
    const Case cases[] = {
        {CloseNoticeReceived,
         {false, false, 0},
         "Connection of 10.0.0.7 was rejected (security key doesn't match). error:d1"},
        {CloseNoticeReceived,
         {true, true, 0},
         "Connection of 10.0.0.7 was rejected (link's synchronization error). error:d1"},
        {HeaderCheckFailed,
         {false, true, 0},
         "Connection of 10.0.0.7 was rejected (security key doesn't match). error:d2"},
        {HeaderCheckFailed,
         {true, false, 0},
         "Connection of 10.0.0.7 was rejected (link's synchronization error). error:d2"},
        {ProbesUnanswered,
         {true, false, 0},
         "Connection with 10.0.0.7 was closed by localhost (remote host is not responding). "
         "error:t2"},
        {MessageIncomplete,
         {false, false, 0},
         "Connection with 10.0.0.7 was closed by localhost (data receiving timed out). error:t1"},
        {LimitReached,
         {},
         "Connection with 10.0.0.7 was rejected by localhost (maximum number of connections was "
         "exceeded)"},
        {ReadFailed, {true, false, 0}, "Host 10.0.0.7 has disconnected (words)"},
        {ReadFailed, {true, false, 10054}, "Host 10.0.0.7 has disconnected (words)"},
        {ReadFailed, {true, false, 10060}, "Host 10.0.0.7 has disconnected (words).error:10060"},
    };
    // 10054 is matched as a peer close, like 0, so only 10060 gets the ".error:" suffix. "words"
    // fills the parenthesis in all three ReadFailed cases.
    for (const Case& c : cases) {
        EXPECT_EQ(HostFailureText(c.failure, c.context, "10.0.0.7", "words"), c.expected);
    }
    // HostAuthFailed has no host format, so the optional comes back empty.
    EXPECT_FALSE(HostFailureText(HostAuthFailed, {}, "10.0.0.7", ""));
}

// On the console side, key use matters where the host ignores it. Before authentication,
// CloseNoticeReceived switches text on it, while HeaderCheckFailed does not.
TEST(FailureTextsTest, ConsoleEntriesByFailureStateAndKeyUse) {
    using enum MainMessageKind;
    struct Case {
        ProtocolFailure failure;
        FailureContext context;
        const char* expected;
        MainMessageKind kind;
    };
    // ProbesUnanswered is the only failure whose kind depends on authentication: Error before,
    // Warning after. ReadFailed's kind depends on the socket code instead: Notice for 10054, and
    // Error for 10061 with its "s" code.
    const Case cases[] = {
        {CloseNoticeReceived,
         {false, true, 0},
         "Connection with \"Office\" was rejected (security key doesn't match). error:d1",
         Warning},
        {CloseNoticeReceived,
         {false, false, 0},
         "Connection with \"Office\" was rejected (link's synchronization error). error:d1",
         Warning},
        {HeaderCheckFailed,
         {false, false, 0},
         "Connection with \"Office\" was rejected (security key doesn't match). error:d2",
         Warning},
        {HeaderCheckFailed,
         {true, true, 0},
         "Connection with \"Office\" was rejected (link's synchronization error). error:d2",
         Warning},
        {FilterDenied,
         {},
         "Connection with \"Office\" was rejected (your IP address is denied by the IP Filter)",
         Warning},
        {HostAuthFailed,
         {},
         "Connection with \"Office\" was rejected (reason see in logfile on the remote computer)",
         Warning},
        {ProbesUnanswered,
         {false, true, 0},
         "Unable to connect to \"Office\" (remote host is not responding). error:t2",
         Error},
        {ProbesUnanswered,
         {true, true, 0},
         "Connection with \"Office\" was closed by localhost (remote host is not responding). "
         "error:t2",
         Warning},
        {MessageIncomplete,
         {true, false, 0},
         "Connection with \"Office\" was closed by localhost (data receiving timed out). error:t1",
         Warning},
        {ReadFailed, {true, false, 10054}, "\"Office\" has disconnected (words)", Notice},
        {ReadFailed,
         {false, false, 10061},
         "\"Office\" has disconnected (words). error:s10061",
         Error},
    };
    for (const Case& c : cases) {
        const ConsoleFailureMessage message =
            ConsoleFailureText(c.failure, c.context, "Office", "words");
        EXPECT_EQ(message.text, c.expected);
        // Streaming the expected text names the case that failed.
        EXPECT_EQ(message.kind, c.kind) << c.expected;
    }
}

TEST(FailureTextsTest, ReasonCodesAndNamesTakenLiterally) {
    // After authentication, the third CloseNoticeReceived row supplies "d1". An empty context
    // still matches HeaderCheckFailed's before-authentication row for "d2".
    EXPECT_EQ(ReasonCode(CloseNoticeReceived, {true, false, 0}), "d1");
    EXPECT_EQ(ReasonCode(HeaderCheckFailed, {}), "d2");
    EXPECT_EQ(ReasonCode(MessageIncomplete, {}), "t1");
    EXPECT_EQ(ReasonCode(ProbesUnanswered, {}), "t2");
    // ReadFailed rows carry no code, so the socket number itself comes back as text.
    EXPECT_EQ(ReasonCode(ReadFailed, {false, false, 10060}), "10060");

    // A display name holding placeholders is inserted as it stands.
    EXPECT_EQ(ConsoleFailureText(LimitReached, {}, "%s%d%n", "").text,
              "Connection with \"%s%d%n\" was rejected (maximum number of the connections is "
              "exceed)");
}

}  // namespace
}  // namespace qvn::protocol
