/*
 * Runs CheckHeader over one table of headers for host and console, and checks that each end
 * recognises exactly its own control frames. The cases pin down the rule order: each expected rule
 * is the first one broken, even where later rules fail too.
 */
#include "common/protocol/header_check.h"

#include <gtest/gtest.h>

#include "common/protocol/control_frame.h"

namespace qvn::protocol {
namespace {

constexpr ProtocolRole kHost = ProtocolRole::Host;
constexpr ProtocolRole kConsole = ProtocolRole::Console;

// Builds a header whose copies equal its fields, so CopiesMatch fires only in cases that write all
// four fields by hand as {type, size, type copy, size copy}.
MessageHeader Header(uint16_t type, uint32_t size) {
    return {type, size, type, size};
}

TEST(HeaderCheckTest, AppliesEachRuleInOrderForBothRoles) {
    struct Case {
        const char* name;
        ProtocolRole receiver;
        bool authenticated;
        MessageHeader header;
        std::optional<HeaderRule> broken;
    };
    // A type 1 at the console is the Challenge, which the host-only size rule leaves alone, so
    // both 11 and 41 octets pass.
    const Case cases[] = {
        {"Hello of 8 octets", kHost, false, Header(1, 8), std::nullopt},
        {"Hello of 9 octets", kHost, false, Header(1, 9), HeaderRule::HelloSizeIsEight},
        {"Hello of 0 octets", kHost, false, Header(1, 0), HeaderRule::HelloSizeIsEight},
        {"Hello of 9 after auth: size rule first", kHost, true, Header(1, 9),
         HeaderRule::HelloSizeIsEight},
        {"Challenge of 11 octets", kConsole, false, Header(1, 11), std::nullopt},
        {"Challenge with RSA block", kConsole, false, Header(1, 41), std::nullopt},
        {"Response before auth", kHost, false, Header(2, 16), std::nullopt},
        {"Hello after auth", kHost, true, Header(1, 8), HeaderRule::HandshakeOnlyBeforeAuth},
        {"Response after auth", kHost, true, Header(2, 16), HeaderRule::HandshakeOnlyBeforeAuth},
        {"Welcome after auth", kConsole, true, Header(2, 9), HeaderRule::HandshakeOnlyBeforeAuth},
        {"StartScreen before auth", kHost, false, Header(3, 0), HeaderRule::CommandsOnlyAfterAuth},
        {"LogOff before auth", kHost, false, Header(10, 0), HeaderRule::CommandsOnlyAfterAuth},
        {"ScreenUpdate before auth", kConsole, false, Header(3, 100),
         HeaderRule::CommandsOnlyAfterAuth},
        {"type 0 before auth", kHost, false, Header(0, 0), HeaderRule::CommandsOnlyAfterAuth},
        {"StartScreen after auth", kHost, true, Header(3, 0), std::nullopt},
        {"LogOff after auth", kHost, true, Header(10, 0), std::nullopt},
        {"type 11 at the host", kHost, true, Header(11, 0), HeaderRule::TypeInRange},
        {"type 0 after auth", kHost, true, Header(0, 0), HeaderRule::TypeInRange},
        {"type 4 at the console", kConsole, true, Header(4, 0), HeaderRule::TypeInRange},
        {"ScreenUpdate at the console", kConsole, true, Header(3, 100), std::nullopt},
        {"type copy differs", kHost, true, {3, 0, 4, 0}, HeaderRule::CopiesMatch},
        {"size copy differs", kConsole, true, {3, 10, 3, 11}, HeaderRule::CopiesMatch},
        {"copy checked before size", kHost, true, {5, 9000000, 5, 1}, HeaderRule::CopiesMatch},
        {"size at the limit", kHost, true, Header(5, 5242880), std::nullopt},
        {"size one past the limit", kHost, true, Header(5, 5242881), HeaderRule::SizeWithinLimit},
        {"screen update at the limit", kConsole, true, Header(3, 5242880), std::nullopt},
        {"screen update past the limit", kConsole, true, Header(3, 5242881),
         HeaderRule::SizeWithinLimit},
        {"largest size", kConsole, false, Header(1, 0xFFFFFFFF), HeaderRule::SizeWithinLimit},
    };
    // The "largest size" case passes every earlier rule before authentication at the console, so
    // only the 5242880-octet limit breaks. The case "copy checked before size" shows that a copy
    // mismatch outranks an oversized size.
    for (const Case& c : cases) {
        EXPECT_EQ(CheckHeader(c.receiver, c.header, c.authenticated), c.broken) << c.name;
    }
}

TEST(HeaderCheckTest, EachEndRecognisesOnlyItsOwnControlFrames) {
    // Tries every octet value. The host accepts 0 to 2 and the console 0 to 5, and each console
    // frame rebuilt with MakeControlFrame equals the unit it came from.
    for (int value = 0; value < 256; ++value) {
        HeaderBytes unit;
        unit.fill(uint8_t(value));
        const auto as_host = RecogniseControlFrame(kHost, unit);
        const auto as_console = RecogniseControlFrame(kConsole, unit);
        EXPECT_EQ(as_host.has_value(), value <= 2) << value;
        EXPECT_EQ(as_console.has_value(), value <= 5) << value;
        if (as_console) {
            EXPECT_EQ(MakeControlFrame(*as_console), unit);
        }
    }
    // One octet out of 24 differing makes a header, not a frame.
    for (size_t position : {0, 11, 23}) {
        // The first octet supplies the value and all 24 octets must equal it, so a change at
        // position 0 is caught just like one later in the unit.
        HeaderBytes unit = MakeControlFrame(ControlFrame::Ping);
        // Zero is itself a known frame value, so only the mismatch makes the unit fail.
        unit[position] = 0;
        EXPECT_FALSE(RecogniseControlFrame(kConsole, unit)) << position;
    }
}

}  // namespace
}  // namespace qvn::protocol
