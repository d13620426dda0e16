/*
 * Translates errno values and getaddrinfo results into Winsock error numbers by a linear search of
 * two constant tables. An errno without an entry becomes kSystemCallFailure; a lookup result
 * without one becomes 0.
 */
#include "common/platform/socket_error_codes.h"

#include <errno.h>
#include <netdb.h>

#include <algorithm>
#include <array>
#include <utility>

namespace qvn::platform {
namespace {

constexpr int kSystemCallFailure = 10107;

// Several errno values share one number: EPIPE with ECONNRESET, EPERM with EACCES, ENFILE with
// EMFILE and ENOMEM with ENOBUFS.
constexpr std::array<std::pair<int, int>, 24> kErrnoToWinsock = {{
    {ECONNREFUSED, 10061}, {ECONNRESET, 10054},      {EPIPE, 10054},
    {ETIMEDOUT, 10060},    {EHOSTUNREACH, 10065},    {ENETUNREACH, 10051},
    {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049},   {EACCES, 10013},
    {EPERM, 10013},        {EMFILE, 10024},          {ENFILE, 10024},
    {EMSGSIZE, 10040},     {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044},
    {EPFNOSUPPORT, 10046}, {EAFNOSUPPORT, 10047},    {ENETDOWN, 10050},
    {ENETRESET, 10052},    {ECONNABORTED, 10053},    {ENOBUFS, 10055},
    {ENOMEM, 10055},       {EHOSTDOWN, 10064},       {EISCONN, 10056},
}};

// EAI_NODATA shares its number with EAI_NONAME.
constexpr std::array<std::pair<int, int>, 4> kLookupToWinsock = {{
    {EAI_NONAME, 11001},
    {EAI_NODATA, 11001},
    {EAI_AGAIN, 11002},
    {EAI_FAIL, 11003},
}};

// The first match wins, and 0 doubles as not found, so a table entry mapping to 0 would read as
// missing.
template <size_t N>
int Lookup(const std::array<std::pair<int, int>, N>& table, int key) {
    const auto found = std::find_if(table.begin(), table.end(),
                                    [key](const auto& entry) { return entry.first == key; });
    return found == table.end() ? 0 : found->second;
}

}  // namespace

int WinsockErrorCode(int errno_value) {
    // Zero passes through unchanged.
    if (errno_value == 0) {
        return 0;
    }
    // 0 would read as an orderly close; a failure without a counterpart of its
    // own is reported as a failed system call instead.
    const int code = Lookup(kErrnoToWinsock, errno_value);
    return code != 0 ? code : kSystemCallFailure;
}

int WinsockLookupErrorCode(int getaddrinfo_result) {
    return Lookup(kLookupToWinsock, getaddrinfo_result);
}

}  // namespace qvn::platform
