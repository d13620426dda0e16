/*
 * Validates the Host entry and a new Master Key, answering messages built from the program's
 * catalogue through FormatAdminText and AdminTextOf.
 */
#include "admin/ui/dialog_rules.h"

#include <charconv>

#include "admin/messages/lingvo_lib.h"

namespace qvn::admin {
namespace {

constexpr long kLargestPort = 65535;

}  // namespace

// Checks run as name, address, then port, so only the first failure is reported.
HostEntryCheck CheckHostEntry(const HostEntry& entry) {
    if (entry.display_name.empty()) {
        return {
            FormatAdminText(AdminText::MustEnterField, {AdminTextOf(AdminText::DisplayNameField)}),
            ""};
    }
    if (entry.address.empty()) {
        return {FormatAdminText(AdminText::MustEnterField, {AdminTextOf(AdminText::AddressField)}),
                ""};
    }
    // The default port skips parsing, and port_text is ignored.
    if (entry.use_default_port) {
        return {"", std::to_string(kDefaultPort)};
    }
    long port = 0;
    const char* begin = entry.port_text.data();
    const char* end = begin + entry.port_text.size();
    // from_chars must consume the whole text: "0080" parses to 80 and comes back as "80", while
    // "80a" stops early and "+80" or " 80" fail.
    const auto [stop, error] = std::from_chars(begin, end, port);
    if (entry.port_text.empty() || error != std::errc() || stop != end || port <= 0 ||
        port > kLargestPort) {
        return {std::string(AdminTextOf(AdminText::BadPortNumber)), ""};
    }
    return {"", std::to_string(port)};
}

std::string CheckNewMasterKey(const std::string& key, const std::string& confirmation) {
    std::string message;
    if (key != confirmation) {
        message = AdminTextOf(AdminText::ConfirmedKeyMismatch);
    }
    // The length check runs last and overwrites a mismatch, so "abcdefg" with "x" reports the
    // length; size counts bytes.
    if (key.size() < static_cast<size_t>(kMasterKeyMinimumLength)) {
        message = FormatAdminText(AdminText::MasterKeyTooShort,
                                  {std::to_string(kMasterKeyMinimumLength)});
    }
    return message;
}

}  // namespace qvn::admin
