#include "host/messages/error_texts.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

#include "host/messages/lingvo_lib.h"

namespace qvn::host {
namespace {

constexpr std::string_view kSomeReason = "some reason";
constexpr std::string_view kSomeSystemError = "Some system error";

constexpr std::pair<int64_t, std::string_view> kWinsockTexts[] = {
    {0, "connection was closed by the remote computer"},
    {10013, "permission denied"},
    {10024, "too many open sockets"},
    {10040, "message too long"},
    {10043, "protocol not supported"},
    {10044, "socket type not supported"},
    {10046, "protocol family not supported"},
    {10047, "address family not supported by protocol family"},
    {10048, "port %u already in use"},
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

constexpr std::pair<uint32_t, std::string_view> kServiceTexts[] = {
    {5, "Access Denied"},
    {997, "Operation is in progress"},
    {1060, "The specified service does not exist"},
    {1072, "The specified service has been marked for deletion"},
    {1073, "The specified service already exists"},
};

template <typename Code, size_t N>
std::string_view Lookup(const std::pair<Code, std::string_view> (&table)[N], Code code,
                        std::string_view otherwise) {
    const auto found = std::find_if(std::begin(table), std::end(table),
                                    [code](const auto& entry) { return entry.first == code; });
    return found == std::end(table) ? otherwise : found->second;
}

}  // namespace

std::string WinsockErrorText(int64_t code, uint32_t port) {
    return FormatText(Lookup(kWinsockTexts, code, kSomeReason), {std::to_string(port)});
}

std::string WinsockErrorText(std::string_view code_text, uint32_t port) {
    int64_t code = 0;
    const char* end = code_text.data() + code_text.size();
    const std::from_chars_result parsed = std::from_chars(code_text.data(), end, code);
    if (code_text.empty() || parsed.ec != std::errc() || parsed.ptr != end) {
        return std::string(kSomeReason);
    }
    return WinsockErrorText(code, port);
}

std::string ServiceErrorText(uint32_t code) {
    return std::string(Lookup(kServiceTexts, code, kSomeSystemError)) +
           " (error code:" + std::to_string(code) + ")";
}

}  // namespace qvn::host
