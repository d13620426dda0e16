/*
 * Table tests for the pure parsing helpers behind the display-session lookup: display-name
 * matching, reading ids from a listing, and choosing a session from show-session records. Each
 * case carries a name or its inputs so that a failing row can be identified.
 */
#include "host/service/display_session.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qvn::host {
namespace {

TEST(DisplaySessionTest, SameDisplayIgnoresOnlyTheScreenNumber) {
    struct Case {
        const char* first;
        const char* second;
        bool same;
    };
    // Only the screen number may differ: host and number must match exactly, ":1" is not ":10",
    // and malformed names such as "", ":" or ":0." never match.
    const Case cases[] = {
        {":0", ":0", true},    {":0", ":0.0", true},
        {":0.1", ":0", true},  {"host:2", "host:2.0", true},
        {":1", ":10", false},  {":0", "host:0", false},
        {":0", "", false},     {"0", "0", false},
        {":0.x", ":0", false}, {":", ":", false},
        {":0.", ":0", false},  {":a", ":a", false},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(SameDisplay(item.first, item.second), item.same)
            << item.first << " / " << item.second;
    }
}

TEST(DisplaySessionTest, SessionIdsComeFromTheFirstColumnOfValidLines) {
    struct Case {
        const char* name;
        std::string listing;
        std::vector<std::string> ids;
    };
    // Listings with different column counts both yield the first column; "-1", "--all", "7$" and a
    // 65-digit id fail the id check and are skipped.
    const Case cases[] = {
        {"older columns",
         "      2 1000 alice seat0 tty2\n     c1  120 gdm   seat0 tty1\n",
         {"2", "c1"}},
        {"newer columns", "3 1000 alice seat0 1711 user tty2 no -\n", {"3"}},
        {"no final line end, CR LF", "4 0 root - -\r\n5 0 root - -", {"4", "5"}},
        {"nothing", "", {}},
        {"garbage and option-like words", "Sessions: none\n--all\n-1 0 x\n\t\n7$ 0\n", {}},
        {"repeated id", "8 0 a\n8 0 a\n", {"8"}},
        {"overlong id", std::string(65, '9') + " 0 root\n", {}},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(ParseSessionIds(item.listing), item.ids) << item.name;
    }
}

TEST(DisplaySessionTest, ChoosesTheLiveSessionShowingTheDisplay) {
    struct Case {
        const char* name;
        const char* properties;
        const char* display;
        std::optional<std::string> session;
    };
    // Sessions on other displays, an empty display, a closing session and invalid ids are passed
    // over; one case relies on a repeated Id key starting a new record.
    const Case cases[] = {
        {"one session on the display", "Id=2\nDisplay=:0\nState=active\n", ":0", "2"},
        {"several sessions",
         "Id=c1\nDisplay=:1024\nState=online\n\nId=4\nDisplay=\nState=active\n\n"
         "Id=5\nDisplay=:0\nState=active\n",
         ":0", "5"},
        {"screen number on the Host's side", "Id=2\nDisplay=:0\nState=active\n", ":0.0", "2"},
        {"closing session left on the display",
         "Id=3\nDisplay=:0\nState=closing\n\nId=6\nDisplay=:0\nState=active\n", ":0", "6"},
        {"no State shown", "Id=2\nDisplay=:0\n", ":0", "2"},
        {"records without blank lines", "Id=3\nDisplay=\nId=4\nDisplay=:0\n", ":0", "4"},
        {"properties in another order", "State=online\nDisplay=:1\nId=9\n", ":1.0", "9"},
        {"no session on the display", "Id=2\nDisplay=:0\nState=active\n", ":1", std::nullopt},
        {"no display of the Host", "Id=2\nDisplay=\nState=active\n", "", std::nullopt},
        {"nothing shown", "", ":0", std::nullopt},
        {"garbage", "garbage\n=\n\x01\x02\nId=\nDisplay=:0\n", ":0", std::nullopt},
        {"option-like id", "Id=-h\nDisplay=:0\nState=active\n", ":0", std::nullopt},
        {"id with spaces", "Id=2 3\nDisplay=:0\n", ":0", std::nullopt},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(ChooseDisplaySession(item.properties, item.display), item.session) << item.name;
    }
}

}  // namespace
}  // namespace qvn::host
