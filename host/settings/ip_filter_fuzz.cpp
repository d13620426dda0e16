// Feeds arbitrary text as IP_Filters and as a peer address through the
// splitting, parsing and matching of the IP filter.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/settings/ip_filter.h"
#include "host/settings/registry_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    qvn::host::TRegistrySettings settings;
    settings.IP_Filtering_Use = true;
    settings.IP_Filters = std::string(input.substr(0, split));
    const std::string_view peer =
        split == std::string_view::npos ? "10.0.0.1" : input.substr(split + 1);
    const auto filters = qvn::host::BuildIPFilterList(settings);
    qvn::host::AddressPassesFilter(filters, peer);
    return 0;
}
