/*
 * Checks the Admin's text catalogue: FormatAdminText fills a catalogue text's placeholders in
 * order from the given strings, AdminTextOf returns a text unformatted, and WinsockErrorText maps
 * a socket error number to its words.
 */
#include "admin/messages/lingvo_lib.h"

#include <gtest/gtest.h>

namespace qvn::admin {
namespace {

TEST(AdminTextTest, FillsPlaceholdersOfCatalogueTexts) {
    EXPECT_EQ(FormatAdminText(AdminText::HostConnected, {"lab-3"}),
              "Host \"lab-3\" was successfully connected");
    // One catalogue text can fill another: the power word from the catalogue goes into the
    // confirmation question.
    EXPECT_EQ(FormatAdminText(AdminText::PowerConfirmation, {AdminTextOf(AdminText::PowerRestart)}),
              "Are you sure that you want to RESTART the selected remote computers?");
    // Three placeholders are filled in the order given: the name, the reason, then the error
    // number.
    EXPECT_EQ(FormatAdminText(AdminText::UnableToConnect, {"Office", "host not found", "11001"}),
              "Unable to connect to \"Office\" (host not found). error:s11001");
    EXPECT_EQ(FormatAdminText(AdminText::MasterKeyTooShort, {"8"}),
              "The length of a Master Key must be at least 8 symbols");
    EXPECT_EQ(AdminTextOf(AdminText::MenuClose).size(), 40u);
    // The leading space belongs to the text itself.
    EXPECT_EQ(AdminTextOf(AdminText::AddNewHostCaption), " Add new Host");
}

// Numbers 0 and 10054 share one text, and numbers without an entry of their own, such as 10048 and
// -1, give the fallback words.
TEST(WinsockErrorTextTest, LooksUpTheWordsOfEachNumber) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "connection was closed by the remote computer"},
        {10054, "connection was closed by the remote computer"},
        {10061, "QVN-Host is not running on the remote computer"},
        {10092, "winsock.dll version to old"},
        {11003, "nonrecoverable error"},
        {10048, "some reason"},
        {-1, "some reason"},
    };
    for (const auto& test : cases) {
        // The code is streamed into each failure so the failing case can be told apart.
        EXPECT_EQ(WinsockErrorText(test.code), test.text) << test.code;
    }
}

}  // namespace
}  // namespace qvn::admin
