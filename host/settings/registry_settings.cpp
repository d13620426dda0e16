#include "host/settings/registry_settings.h"

#include <errno.h>

#include <array>
#include <optional>
#include <variant>

#include "common/platform/ascii_text.h"
#include "common/platform/folders.h"
#include "common/platform/ini_file.h"

namespace qvn::host {
namespace {

using platform::RegistryKey;
using platform::RegistryValue;

constexpr std::string_view kPublicKeyValueName = "RSA_PublicKey";
constexpr std::string_view kKeyUseValueName = "SecurityKey_Use";

// How a REG_SZ value is taken when read.
enum class TextRule {
    Plain,              // a missing value keeps the default
    MissingReadsEmpty,  // a missing value empties the field
    NonEmptyOnly,       // an empty value keeps the default
};

struct TextValue {
    std::string TRegistrySettings::*field;
    TextRule rule;
};

// REG_BINARY up to a size; another type or a longer value reads as empty.
// For the public key such a value is also dropped as corrupted: an unusable
// key must leave SecurityKey_Use as read rather than switch it off.
struct BinaryValue {
    OctetString TRegistrySettings::*field;
    size_t max_octets;
    bool unusable_is_corrupted;
};

// REG_DWORD read as a boolean: any non-zero value is true.
struct FlagValue {
    bool TRegistrySettings::*field;
};

// REG_DWORD taken only within its range; outside it marks the record corrupted.
struct NumberValue {
    uint32_t TRegistrySettings::*field;
    uint32_t lowest;
    uint32_t highest;
};

struct SettingsValue {
    std::string_view name;
    std::variant<TextValue, BinaryValue, FlagValue, NumberValue> storage;
};

// Every registry value of the key, in the order the record is written.
const std::array<SettingsValue, 17> kSettingsValues = {{
    {"AppVersion", TextValue{&TRegistrySettings::AppVersion, TextRule::MissingReadsEmpty}},
    {kKeyUseValueName, FlagValue{&TRegistrySettings::SecurityKey_Use}},
    {kPublicKeyValueName,
     BinaryValue{&TRegistrySettings::RSA_PublicKey, kMaxPublicKeyOctets, true}},
    {"Security_Level", NumberValue{&TRegistrySettings::Security_Level, 0, 1}},
    {"Password_Use", FlagValue{&TRegistrySettings::Password_Use}},
    {"HashOfPassword", BinaryValue{&TRegistrySettings::HashOfPassword, kPasswordHashOctets, false}},
    {"LogFile_Use", FlagValue{&TRegistrySettings::LogFile_Use}},
    {"LogFile_UseKind", NumberValue{&TRegistrySettings::LogFile_UseKind, 0, 1}},
    {"RegName_LogFile_MaxSize", NumberValue{&TRegistrySettings::RegName_LogFile_MaxSize, 1, 999}},
    {"LogFile_path", TextValue{&TRegistrySettings::LogFile_path, TextRule::NonEmptyOnly}},
    {"LimitConnections_Use", FlagValue{&TRegistrySettings::LimitConnections_Use}},
    {"LimitConnections_MaxCount",
     NumberValue{&TRegistrySettings::LimitConnections_MaxCount, 0, 999}},
    {"TCPPortNumber", NumberValue{&TRegistrySettings::TCPPortNumber, 1, kHighestTCPPort}},
    {"ResetConnections_kind", NumberValue{&TRegistrySettings::ResetConnections_kind, 0, 2}},
    {"HideTrayIcon_Use", FlagValue{&TRegistrySettings::HideTrayIcon_Use}},
    {"IP_Filtering_Use", FlagValue{&TRegistrySettings::IP_Filtering_Use}},
    {"IP_Filters", TextValue{&TRegistrySettings::IP_Filters, TextRule::Plain}},
}};

// Reads one value into the record; returns true when it was present but
// rejected as corrupted. Every other failure leaves the field as it is.
class ValueReader {
  public:
    ValueReader(const RegistryKey& key, std::string_view name, TRegistrySettings& settings)
        : key_(key), name_(name), settings_(settings) {}

    bool operator()(const TextValue& text) const {
        const platform::RegistryQueryResult found = key_.QueryValue(name_);
        if (!found.value) {
            if (found.error == ENOENT && text.rule == TextRule::MissingReadsEmpty) {
                (settings_.*text.field).clear();
            }
            return false;
        }
        if (found.value->type != platform::REG_SZ) {
            return false;
        }
        // Text values end at a NUL, as C strings do.
        const std::string_view stored = found.value->octets;
        const std::string_view value = stored.substr(0, stored.find('\0'));
        if (!value.empty() || text.rule != TextRule::NonEmptyOnly) {
            settings_.*text.field = value;
        }
        return false;
    }

    bool operator()(const BinaryValue& binary) const {
        const platform::RegistryQueryResult found = key_.QueryValue(name_);
        if (!found.value) {
            return false;
        }
        const bool readable = found.value->type == platform::REG_BINARY &&
                              found.value->octets.size() <= binary.max_octets;
        settings_.*binary.field = readable ? found.value->octets : OctetString();
        return !readable && !found.value->octets.empty() && binary.unusable_is_corrupted;
    }

    bool operator()(const FlagValue& flag) const {
        if (const std::optional<uint32_t> number = ReadDword()) {
            settings_.*flag.field = *number != 0;
        }
        return false;
    }

    bool operator()(const NumberValue& range) const {
        const std::optional<uint32_t> number = ReadDword();
        if (!number) {
            return false;
        }
        if (*number < range.lowest || *number > range.highest) {
            return true;
        }
        settings_.*range.field = *number;
        return false;
    }

  private:
    std::optional<uint32_t> ReadDword() const {
        const platform::RegistryQueryResult found = key_.QueryValue(name_);
        return found.value ? found.value->AsDword() : std::nullopt;
    }

    const RegistryKey& key_;
    std::string_view name_;
    TRegistrySettings& settings_;
};

// A key string is the two length octets followed by exactly that many octets
// of exponent and modulus; anything else cannot be used for RSA.
bool PublicKeyIsWellFormed(const OctetString& key) {
    if (key.size() < 2) {
        return false;
    }
    const size_t exponent_length = static_cast<uint8_t>(key[0]);
    const size_t modulus_length = static_cast<uint8_t>(key[1]);
    return key.size() == 2 + exponent_length + modulus_length;
}

// SecurityKey_Use is in the file but cannot be read: a damaged line names it,
// or its value is not a four-octet REG_DWORD.
bool KeyUseUnreadable(const RegistryKey& key,
                      const std::vector<platform::DamagedLine>& damaged_lines) {
    const std::string quoted = "\"" + std::string(kKeyUseValueName) + "\"";
    for (const platform::DamagedLine& line : damaged_lines) {
        if (platform::EqualsIgnoringCase(line.name, quoted)) {
            return true;
        }
    }
    const platform::RegistryQueryResult found = key.QueryValue(kKeyUseValueName);
    return found.value && !found.value->AsDword();
}

// The checks that tie values together; `public_key_dropped` tells that the
// stored key could not be read. Returns true when a value was dropped.
bool CheckKeyAndPassword(TRegistrySettings& settings, bool public_key_dropped) {
    bool corrupted = false;
    if (!settings.RSA_PublicKey.empty() && !PublicKeyIsWellFormed(settings.RSA_PublicKey)) {
        settings.RSA_PublicKey.clear();
        public_key_dropped = true;
        corrupted = true;
    }
    if (settings.RSA_PublicKey.empty()) {
        // After a dropped key SecurityKey_Use stays as read, so that the Host
        // refuses every console with the message for corrupted settings.
        settings.SecurityKey_Use = settings.SecurityKey_Use && public_key_dropped;
        settings.Security_Level = 0;
    }
    if (!settings.HashOfPassword.empty() && settings.HashOfPassword.size() != kPasswordHashOctets) {
        settings.HashOfPassword.clear();
        corrupted = true;
    }
    return corrupted;
}

// The registry form of one field.
class ValueWriter {
  public:
    explicit ValueWriter(const TRegistrySettings& settings) : settings_(settings) {}

    RegistryValue operator()(const TextValue& text) const {
        if (text.field == &TRegistrySettings::AppVersion) {
            return RegistryValue::String("2.0");
        }
        return RegistryValue::String(settings_.*text.field);
    }
    RegistryValue operator()(const BinaryValue& binary) const {
        const OctetString& octets = settings_.*binary.field;
        return octets.empty() ? RegistryValue::String("") : RegistryValue::Binary(octets);
    }
    RegistryValue operator()(const FlagValue& flag) const {
        return RegistryValue::Dword(settings_.*flag.field ? 1 : 0);
    }
    RegistryValue operator()(const NumberValue& number) const {
        return RegistryValue::Dword(settings_.*number.field);
    }

  private:
    const TRegistrySettings& settings_;
};

}  // namespace

TRegistrySettings& HostSettings() {
    static TRegistrySettings settings;
    return settings;
}

void SetDefaultSettings(TRegistrySettings& settings) {
    settings = TRegistrySettings{};
    settings.LogFile_path = platform::DataFolder().path;
}

SettingsReadReport ReadRegistrySettingsReport(platform::RegistryHive root,
                                              TRegistrySettings& settings) {
    SetDefaultSettings(settings);
    SettingsReadReport report;
    report.hive_path = platform::HiveFilePath(root);
    platform::RegistryOpenResult opened = RegistryKey::OpenForReading(root, kHostSettingsKeyPath);
    if (!opened.key) {
        // A missing file or key is the fresh install: every default holds.
        report.error = opened.error == ENOENT ? 0 : opened.error;
        return report;
    }
    report.damaged_lines = opened.key->DamagedLines();
    report.corrupted = !report.damaged_lines.empty();
    bool public_key_dropped = false;
    for (const SettingsValue& value : kSettingsValues) {
        const bool rejected =
            std::visit(ValueReader(*opened.key, value.name, settings), value.storage);
        report.corrupted |= rejected;
        public_key_dropped |= rejected && value.name == kPublicKeyValueName;
    }
    // A damaged switch must not open a Host that holds a key.
    const bool key_stored = !settings.RSA_PublicKey.empty() || public_key_dropped;
    if (key_stored && KeyUseUnreadable(*opened.key, report.damaged_lines)) {
        settings.SecurityKey_Use = true;
        report.corrupted = true;
    }
    report.corrupted |= CheckKeyAndPassword(settings, public_key_dropped);
    return report;
}

bool ReadRegistrySettings(platform::RegistryHive root, TRegistrySettings& settings) {
    return ReadRegistrySettingsReport(root, settings).corrupted;
}

int WriteRegistrySettings(platform::RegistryHive root, const TRegistrySettings& settings) {
    platform::RegistryOpenResult opened = RegistryKey::OpenForWriting(root, kHostSettingsKeyPath);
    if (!opened.key) {
        return opened.error;
    }
    for (const SettingsValue& value : kSettingsValues) {
        const int error =
            opened.key->SetValue(value.name, std::visit(ValueWriter(settings), value.storage));
        if (error != 0) {
            return error;
        }
    }
    return 0;
}

std::string HostIniPath() {
    return platform::DataFolder().path + "/" + std::string(kHostIniFileName);
}

bool ReadRunAsService() {
    return platform::ReadIniBool(HostIniPath(), kHostIniSection, kRunAsServiceKey, true);
}

platform::RegistryHive HostSettingsRoot(int argc, const char* const argv[]) {
    if (argc > 1 && std::string_view(argv[1]) == "/service") {
        return platform::RegistryHive::LocalMachine;
    }
    return ToolSettingsRoot();
}

platform::RegistryHive ToolSettingsRoot() {
    return ReadRunAsService() ? platform::RegistryHive::LocalMachine
                              : platform::RegistryHive::CurrentUser;
}

}  // namespace qvn::host
