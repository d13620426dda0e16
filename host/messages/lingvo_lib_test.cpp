/*
 * Tests the catalogue's placeholder filling, first with FormatText on literal patterns and then
 * with FormatHostText, where one catalogue text is itself the value filled into another.
 */
#include "host/messages/lingvo_lib.h"

#include <gtest/gtest.h>

namespace qvn::host {
namespace {

// The cases show that %s, %u and %d each take the next value, and a placeholder with no value left
// becomes empty. %x and a lone % stay as written, and a value that contains placeholders is copied
// in without being filled again.
TEST(FormatTextTest, FillsPlaceholdersInOrderAndKeepsOtherPercentSigns) {
    const struct {
        const char* pattern;
        std::initializer_list<std::string_view> values;
        const char* expected;
    } cases[] = {
        {"Host %s has disconnected (%s)%s",
         {"10.0.0.1", "network is down", ""},
         "Host 10.0.0.1 has disconnected (network is down)"},
        {"port %u already in use", {"6000"}, "port 6000 already in use"},
        {"Error code: %d", {"5"}, "Error code: 5"},
        {"%s and %s", {"one"}, "one and "},
        {"100% sure %x %", {"unused"}, "100% sure %x %"},
        {"%s", {"%s%u"}, "%s%u"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(FormatText(test.pattern, test.values), test.expected) << test.pattern;
    }
}

TEST(FormatHostTextTest, FillsACatalogueText) {
    EXPECT_EQ(
        FormatHostText(HostText::CommandSent, {"10.0.0.2", HostTextOf(HostText::CommandRestart)}),
        "The remote host 10.0.0.2 has send command to restart this computer");
    EXPECT_EQ(FormatHostText(HostText::ScreenViewing,
                             {"10.0.0.2", HostTextOf(HostText::ScreenTerminated)}),
              "The remote host 10.0.0.2 has terminated the viewing/control of this screen");
}

}  // namespace
}  // namespace qvn::host
