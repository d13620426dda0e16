// Feeds arbitrary octets to the hive parser; what it keeps must write out and
// read back to the same text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/platform/registry_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace qvn::platform;
    constexpr std::string_view kRoot = "HKEY_LOCAL_MACHINE";
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string written = SerializeHive(ParseHive(text, kRoot), kRoot);
    if (SerializeHive(ParseHive(written, kRoot), kRoot) != written) {
        __builtin_trap();
    }
    return 0;
}
