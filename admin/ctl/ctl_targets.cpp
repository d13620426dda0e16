/*
 * Turns the Hosts of a command line into connection targets. With --all, every book record comes
 * first, in book order. Each HOST is then looked up by display name and otherwise parsed as
 * ADDRESS[:PORT]. The first HOST that fails to parse stops resolution with a BadPort error.
 */
#include "admin/ctl/ctl_targets.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "admin/ctl/ctl_texts.h"

namespace qvn::admin {
namespace {

constexpr int32_t kMaxPort = 65535;

CtlTarget FromRecord(const TWorkStationInfo& record) {
    return {record.DisplayName, record.Address(), record.Port, record.SecurityKey};
}

// ADDRESS[:PORT]; empty when the port part is not a port.
std::optional<CtlTarget> FromText(const std::string& host) {
    const size_t colon = host.rfind(':');
    if (colon == std::string::npos) {
        return CtlTarget{host, host, kDefaultPort, {}};
    }
    const std::string_view port_text = std::string_view(host).substr(colon + 1);
    int32_t port = 0;
    const auto [end, error] =
        std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    // Rejected: ":80" (no address), "h:" (no port), "h:5x" (trailing characters) and "h:70000"
    // (out of range).
    if (colon == 0 || port_text.empty() || error != std::errc() ||
        end != port_text.data() + port_text.size() || port < 1 || port > kMaxPort) {
        return std::nullopt;
    }
    return CtlTarget{host, host.substr(0, colon), port, {}};
}

}  // namespace

CtlTargets ResolveTargets(const std::vector<std::string>& hosts, bool all,
                          const WorkStationList& book) {
    CtlTargets result;
    if (all) {
        for (const auto& record : book) {
            // A HOST also given with --all is added a second time.
            result.targets.push_back(FromRecord(*record));
        }
    }
    for (const std::string& host : hosts) {
        // find_if stops at the first record with that display name.
        const auto named = std::find_if(book.begin(), book.end(), [&](const auto& record) {
            return record->DisplayName == host;
        });
        if (named != book.end()) {
            result.targets.push_back(FromRecord(**named));
            continue;
        }
        std::optional<CtlTarget> target = FromText(host);
        if (!target) {
            result.error = FormatCtlText(CtlText::BadPort, {host});
            return result;
        }
        result.targets.push_back(std::move(*target));
    }
    return result;
}

}  // namespace qvn::admin
