/*
 * Finds the words shown for a socket error number by a linear search of one constant table,
 * falling back to kNoSocketErrorWords. The code is an int64_t, so any number a caller holds can be
 * looked up without narrowing it first.
 */
#include "common/platform/socket_error_words.h"

#include <algorithm>
#include <iterator>

namespace qvn::platform {
namespace {

struct SocketErrorRow {
    int64_t code;
    std::string_view words;
};

// Code 0 and code 10054 carry the same words, so a read of zero bytes and a reset connection read
// alike; should a code repeat, its first row wins.
constexpr SocketErrorRow kSocketErrorRows[] = {
    {0, "connection was closed by the remote computer"},
    {10013, "permission denied"},
    {10024, "too many open sockets"},
    {10040, "message too long"},
    {10043, "protocol not supported"},
    {10044, "socket type not supported"},
    {10046, "protocol family not supported"},
    {10047, "address family not supported by protocol family"},
    {10049, "remote address is not valid"},
    {10050, "network is down"},
    {10051, "remote host is unreachable"},
    {10052, "network dropped connection on reset"},
    {10053, "data transmission time-out or protocol error"},
    {10054, "connection was closed by the remote computer"},
    {10055, "no buffer space available"},
    {10060, "connection timed out"},
    {10061, "QVN-Host is not running on the remote computer"},
    {10064, "remote host is down"},
    {10065, "no route to host"},
    {10067, "too many processes"},
    {10091, "network subsystem is unavailable"},
    {10092, "winsock.dll version to old"},
    {11001, "host not found"},
    {11002, "host not found at this time. Try again later"},
    {11003, "nonrecoverable error"},
};

}  // namespace

// The returned views point at string literals, which live for the whole program.
std::string_view SocketErrorWords(int64_t code) {
    const auto* found =
        std::find_if(std::begin(kSocketErrorRows), std::end(kSocketErrorRows),
                     [code](const SocketErrorRow& row) { return row.code == code; });
    return found != std::end(kSocketErrorRows) ? found->words : kNoSocketErrorWords;
}

}  // namespace qvn::platform
