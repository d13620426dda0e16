/*
 * Checks both mappings against a sample of table entries, numbers shared by two errno values and
 * values without an entry.
 */
#include "common/platform/socket_error_codes.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <netdb.h>

namespace qvn::platform {
namespace {

TEST(SocketErrorCodes, MapsErrnoValuesToWinsockNumbers) {
    const struct {
        int errno_value;
        int winsock_code;
    } cases[] = {
        {0, 0},  // a read of 0 bytes: orderly close
        {ECONNREFUSED, 10061},
        {ECONNRESET, 10054},
        {EPIPE, 10054},
        {EADDRINUSE, 10048},
        {EPERM, 10013},
        {ENOMEM, 10055},
        {EBADF, 10107},
        {ENOTCONN, 10107},  // no counterpart: never 0
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(WinsockErrorCode(entry.errno_value), entry.winsock_code)
            << "errno " << entry.errno_value;
    }
}

TEST(SocketErrorCodes, MapsNameLookupResults) {
    EXPECT_EQ(WinsockLookupErrorCode(EAI_NONAME), 11001);
    EXPECT_EQ(WinsockLookupErrorCode(EAI_AGAIN), 11002);
    EXPECT_EQ(WinsockLookupErrorCode(EAI_FAIL), 11003);
    // EAI_MEMORY has no entry, so the lookup mapping gives 0, unlike the errno mapping's fallback.
    EXPECT_EQ(WinsockLookupErrorCode(EAI_MEMORY), 0);
}

}  // namespace
}  // namespace qvn::platform
