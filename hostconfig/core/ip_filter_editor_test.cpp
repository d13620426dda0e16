/*
 * Tests the IP filter editor. The cases expect IsValidIPFilter to take a line only as four
 * dot-separated parts, each a decimal number no higher than 255 or a lone "*", with no sign, space
 * or extra dot. Add reports an empty line, a refused line or an added one, and keeps duplicates
 * and leading zeros exactly as typed. Cancel brings back the lines held when Show was called.
 */
#include "hostconfig/core/ip_filter_editor.h"

#include <gtest/gtest.h>

namespace qvn::hostconfig {
namespace {

TEST(IPFilterEditorTest, ChecksEachTypedLine) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"192.168.0.5", true}, {"192.168.*.*", true},   {"*.*.*.*", true},    {"0.0.0.255", true},
        {"192.168.0", false},  {"192.168.0.5.", false}, {"1.2.3.4.5", false}, {"256.1.1.1", false},
        {"1..2.3", false},     {"a.b.c.d", false},      {"19*.1.1.1", false}, {"1.2.3.", false},
        {".1.2.3", false},     {"-1.2.3.4", false},     {"1.2.3.4 ", false},  {"1.2.3.**", false},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(IsValidIPFilter(row.text), row.valid) << row.text;
    }
}

TEST(IPFilterEditorTest, AddsAsTypedAndRefusesBadLines) {
    IPFilterEditor editor;
    editor.Show();
    EXPECT_EQ(editor.Add(""), FilterAddition::NothingTyped);
    EXPECT_EQ(editor.Add("19*"), FilterAddition::Refused);
    EXPECT_EQ(editor.Add("010.1.*.1"), FilterAddition::Added);
    EXPECT_EQ(editor.Add("010.1.*.1"), FilterAddition::Added);  // duplicates allowed
    EXPECT_EQ(editor.Lines(), (std::vector<std::string>{"010.1.*.1", "010.1.*.1"}));
}

TEST(IPFilterEditorTest, CancelRestoresTheLinesOfTheShowing) {
    IPFilterEditor editor;
    editor.SetLines({"10.0.0.1", "10.0.0.2"});
    editor.Show();
    editor.Add("192.168.*.*");
    editor.Remove(0);
    // Remove with no index, or with an index past the end, leaves the lines as they were, as the
    // list expected below shows.
    editor.Remove(std::nullopt);
    editor.Remove(9);
    EXPECT_EQ(editor.Lines(), (std::vector<std::string>{"10.0.0.2", "192.168.*.*"}));
    editor.Cancel();
    EXPECT_EQ(editor.Lines(), (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
}

}  // namespace
}  // namespace qvn::hostconfig
