/*
 * Tests the parsing, matching, list-building and admission steps of the IP filter, each against a
 * table of texts. SlotTexts turns a pattern back into its four slot strings, so parse results
 * compare as plain vectors. The cases pin down the edge rules: short text padded with "a", a fifth
 * part leaving the fourth slot as "a", long parts cut to three characters, and slots compared as
 * text rather than numbers.
 */
#include "host/settings/ip_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/settings/registry_settings.h"

namespace qvn::host {
namespace {

std::vector<std::string> SlotTexts(const TIPFilterPattern& pattern) {
    std::vector<std::string> texts;
    for (const TIPFilterPattern::OctetPattern& octet : pattern.Octets) {
        texts.emplace_back(octet.Text());
    }
    return texts;
}

TEST(ParseIPPatternTest, FillsTheSlotsThatTheTextGives) {
    // "1..2.3" shows that an empty part stays "" rather than "a". "10." shows that nothing after
    // the trailing dot fills the second slot.
    const struct {
        const char* text;
        std::vector<std::string> slots;
    } cases[] = {
        {"192.168.0.5", {"192", "168", "0", "5"}},
        {"192.168.*.*", {"192", "168", "*", "*"}},
        {"10.0.0", {"10", "0", "0", "a"}},
        {"1.2.3.4.5", {"1", "2", "3", "a"}},
        {"1234.5.6.7", {"123", "5", "6", "7"}},
        {"", {"a", "a", "a", "a"}},
        {"10.", {"10", "a", "a", "a"}},
        {"1..2.3", {"1", "", "2", "3"}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(SlotTexts(ParseIPPattern(test.text)), test.slots) << test.text;
    }
}

TEST(FilterMatchesTest, ComparesEachSlotAsText) {
    const struct {
        const char* filter;
        const char* peer;
        bool matches;
    } cases[] = {
        {"192.168.*.*", "192.168.0.5", true},
        {"192.168.0.5", "192.168.0.5", true},
        {"192.168.0.5", "192.168.0.50", false},
        {"192.168.*.*", "192.169.0.5", false},
        {"*.*.*.*", "8.8.8.8", true},
        {"010.0.0.1", "10.0.0.1", false},
        {"10.0.0", "10.0.0.0", false},
        {"1.2.3.4.5", "1.2.3.4", false},
        {"", "1.2.3.4", false},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(FilterMatches(ParseIPPattern(test.filter), ParseIPPattern(test.peer)),
                  test.matches)
            << test.filter << " against " << test.peer;
    }
}

TEST(BuildIPFilterListTest, OneEntryPerLineWithoutATrailingExtra) {
    TRegistrySettings settings;
    settings.IP_Filtering_Use = true;
    settings.IP_Filters = "192.168.*.*\r\n10.0.0.1\r\n";
    const std::optional<IPFilterList> filters = BuildIPFilterList(settings);
    ASSERT_TRUE(filters);
    ASSERT_EQ(filters->size(), 2u);
    EXPECT_EQ(SlotTexts((*filters)[0]), (std::vector<std::string>{"192", "168", "*", "*"}));
    EXPECT_EQ(SlotTexts((*filters)[1]), (std::vector<std::string>{"10", "0", "0", "1"}));

    // Without the final CR LF the last line is still taken. With it, as above, no third, empty
    // entry appears.
    settings.IP_Filters = "192.168.*.*\r\n10.0.0.1";
    EXPECT_EQ(BuildIPFilterList(settings)->size(), 2u);
}

TEST(AddressPassesFilterTest, AdmitsByListOrEveryoneWithoutList) {
    TRegistrySettings settings;
    settings.IP_Filters = "192.168.*.*\r\n10.0.0.1\r\n";
    // IP_Filtering_Use is never set on this record, so a non-empty IP_Filters still yields no
    // list, and with no list any address passes.
    EXPECT_FALSE(BuildIPFilterList(settings)) << "filtering off";
    EXPECT_TRUE(AddressPassesFilter(BuildIPFilterList(settings), "172.16.0.1"));

    settings.IP_Filtering_Use = true;
    const std::optional<IPFilterList> filters = BuildIPFilterList(settings);
    EXPECT_TRUE(AddressPassesFilter(filters, "192.168.7.7"));
    EXPECT_TRUE(AddressPassesFilter(filters, "10.0.0.1"));
    // The fourth slot "10" differs as text from the filter's "1", and no other pattern matches.
    EXPECT_FALSE(AddressPassesFilter(filters, "10.0.0.10"));
    EXPECT_FALSE(AddressPassesFilter(filters, "172.16.0.1"));

    // With filtering on but the text empty there is also no list, so every address is admitted
    // rather than none.
    settings.IP_Filters.clear();
    EXPECT_FALSE(BuildIPFilterList(settings)) << "filtering on, empty text";
    EXPECT_TRUE(AddressPassesFilter(BuildIPFilterList(settings), "172.16.0.1"));
}

}  // namespace
}  // namespace qvn::host
