/*
 * Checks that every identifier has a non-empty text and that a system error code fills the "%d"
 * placeholder.
 */
#include "hostconfig/core/config_texts.h"

#include <gtest/gtest.h>

namespace qvn::hostconfig {
namespace {

TEST(ConfigTextsTest, EveryTextIsInTheCatalogue) {
    // Casts each integer from 0 up to the last enumerator, so this relies on the enumerators
    // counting up from 0 and on ExitWizardQuestion staying last.
    for (int text = 0; text <= static_cast<int>(ConfigText::ExitWizardQuestion); ++text) {
        EXPECT_FALSE(ConfigTextOf(static_cast<ConfigText>(text)).empty()) << text;
    }
}

TEST(ConfigTextsTest, FillsTheSystemErrorCode) {
    EXPECT_EQ(FormatConfigText(ConfigText::IOError, {"13"}), "I/O error has occurred with code 13");
    EXPECT_EQ(FormatConfigText(ConfigText::UnanticipatedError, {"2"}),
              "Unanticipated error. Code 2");
}

}  // namespace
}  // namespace qvn::hostconfig
