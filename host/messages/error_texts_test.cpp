/*
 * Checks the socket words for numbers given as text, among them zero, a negative number, an empty
 * text, letters, trailing characters and overflow. It also checks the service words with the code
 * appended.
 */
#include "host/messages/error_texts.h"

#include <gtest/gtest.h>

namespace qvn::host {
namespace {

TEST(WinsockErrorTextTest, WordsForNumbersGivenAsText) {
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"10048", "port 6000 already in use"},
        {"0", "connection was closed by the remote computer"},
        {"10054", "connection was closed by the remote computer"},
        {"10061", "QVN-Host is not running on the remote computer"},
        {"11003", "nonrecoverable error"},
        {"10056", "some reason"},
        {"-1", "some reason"},
        {"", "some reason"},
        {"abc", "some reason"},
        {"10048x", "some reason"},
        {"99999999999999999999999", "some reason"},
    };
    for (const auto& test : cases) {
        // Port 6000 appears only in the 10048 case; the code text is printed when a case fails.
        EXPECT_EQ(WinsockErrorText(std::string_view(test.code), 6000), test.expected) << test.code;
    }
    // The numeric overload puts the given port 5279 into the same words.
    EXPECT_EQ(WinsockErrorText(10048, 5279), "port 5279 already in use");
}

TEST(ServiceErrorTextTest, WordsFollowedByTheCode) {
    EXPECT_EQ(ServiceErrorText(1073), "The specified service already exists (error code:1073)");
    EXPECT_EQ(ServiceErrorText(5), "Access Denied (error code:5)");
    EXPECT_EQ(ServiceErrorText(42), "Some system error (error code:42)");
}

}  // namespace
}  // namespace qvn::host
