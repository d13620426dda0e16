/*
 * Table tests of address classification and port reading, and a check that InitWorkStationInfo
 * resets everything except SavedSecurityKey.
 */
#include "admin/addressbook/work_station_info.h"

#include <gtest/gtest.h>

namespace qvn::admin {
namespace {

TEST(IsDottedAddressTest, FourPartsOfNumbersOrStars) {
    const struct {
        const char* text;
        bool dotted;
    } cases[] = {
        {"10.0.0.7", true},       {"192.168.*.*", true}, {"255.255.255.255", true},
        {"10.0.0", false},        {"10.0.0.7.", false},  {"10..0.7", false},
        {"10.0.0.256", false},    {"10.0.-1.7", false},  {"1.2.3.4.5", false},
        {"lab-3.example", false}, {"", false},           {"10.0.0.7x", false},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(IsDottedAddress(test.text), test.dotted) << test.text;
    }
}

TEST(InitWorkStationInfoTest, ClassifiesTheAddressAndCutsNames) {
    TWorkStationInfo record;
    record.SavedSecurityKey = "saved";
    record.WindowWidth = 640;
    record.PendingEdit = true;
    // The DNS name is cut to 20 characters, giving "lab-3.example.org.ve", and the window width
    // and PendingEdit set above are cleared.
    InitWorkStationInfo(record, "A display name of 25 char", "lab-3.example.org.very.long", "key",
                        "6000");
    EXPECT_EQ(record.DisplayName, "A display name of 25");
    EXPECT_EQ(record.HostName, "lab-3.example.org.ve");
    EXPECT_EQ(record.IPAddress, "");
    EXPECT_TRUE(record.NeedsLookup);
    EXPECT_EQ(record.Port, 6000);
    EXPECT_EQ(record.SecurityKey, "key");
    EXPECT_EQ(record.SavedSecurityKey, "saved");
    EXPECT_EQ(record.WindowWidth, 0);
    EXPECT_FALSE(record.PendingEdit);

    // An empty address becomes "a" with no lookup, and an empty port becomes 5279.
    InitWorkStationInfo(record, "empty", "", "", "");
    EXPECT_EQ(record.IPAddress, "a");
    EXPECT_FALSE(record.NeedsLookup);
    EXPECT_EQ(record.Port, 5279);
}

TEST(PortFromTextTest, OnlyNonNegativeIntegersCount) {
    const struct {
        const char* text;
        int32_t port;
    } cases[] = {{"0", 0},     {"-5", 5279},     {"text", 5279},        {"", 5279},
                 {"0080", 80}, {"70000", 70000}, {"99999999999", 5279}, {"12 ", 5279}};
    for (const auto& test : cases) {
        EXPECT_EQ(PortFromText(test.text), test.port) << test.text;
    }
}

}  // namespace
}  // namespace qvn::admin
