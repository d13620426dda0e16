// The text form of a hive file: REGEDIT4, one section per key, one line per
// value. The parser takes any octets and skips what it cannot read, so a
// damaged file loses only its damaged lines.
//
//   HiveDocument hive = ParseHive(file_text, "HKEY_LOCAL_MACHINE");
//   std::string text = SerializeHive(hive, "HKEY_LOCAL_MACHINE");
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/platform/ascii_text.h"
#include "common/platform/registry.h"

namespace qvn::platform {

struct HiveValue {
    std::string name;
    RegistryValue value;
};

struct HiveKey {
    std::string path;  // below the root, without leading or trailing backslash
    std::vector<HiveValue> values;

    const HiveValue* FindValue(std::string_view name) const;
    // Replaces the value of that name (keeping the name's spelling) or appends it.
    void SetValue(std::string_view name, const RegistryValue& value);
};

struct HiveDocument {
    std::vector<HiveKey> keys;  // in file order, each path once
    std::vector<DamagedLine> damaged_lines;

    const HiveKey* FindKey(std::string_view path) const;
    HiveKey& FindOrAddKey(std::string_view path);
    // True for a key of its own and for a parent of one.
    bool KeyExists(std::string_view path) const;
};

// Keys of another root than `root_name` and comments are skipped, damaged
// lines too but listed; a key listed twice is merged; of two equal value
// names the later wins.
HiveDocument ParseHive(std::string_view text, std::string_view root_name);

std::string SerializeHive(const HiveDocument& hive, std::string_view root_name);

// A caller's key path without leading and trailing backslashes; false when it
// holds an empty component (two backslashes in a row) or a line break.
bool NormalizeKeyPath(std::string_view path, std::string& normalized);

}  // namespace qvn::platform
