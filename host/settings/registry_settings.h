// The Host's settings record, kept as typed values of one registry key, and
// the choice of the hive that holds it. The Host reads it at each start; the
// configuration tool reads it into its dialog and writes it back.
//
//   qvn::host::TRegistrySettings settings;
//   bool corrupted = qvn::host::ReadRegistrySettings(qvn::host::ToolSettingsRoot(), settings);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/crypto_lib/octet_string.h"
#include "common/platform/registry.h"

namespace qvn::host {

inline constexpr std::string_view kHostSettingsKeyPath =
    "\\Software\\Haldrenix\\Quorvane Control\\QVN-Host";

// "qvn-host.ini" in the data folder records how the Host was installed.
inline constexpr std::string_view kHostIniFileName = "qvn-host.ini";
inline constexpr std::string_view kHostIniSection = "Settings";
inline constexpr std::string_view kRunAsServiceKey = "RunAsService";

// Longest values taken from the registry, and the settings' accepted ranges.
inline constexpr size_t kMaxPublicKeyOctets = 100;
inline constexpr size_t kPasswordHashOctets = 16;
inline constexpr uint32_t kHighestTCPPort = 65535;

// One field per registry value, in the order they are written; the member
// initialisers are the defaults (LogFile_path defaults to the data folder).
struct TRegistrySettings {
    std::string AppVersion = "2.0";
    bool SecurityKey_Use = false;
    OctetString RSA_PublicKey;
    uint32_t Security_Level = 0;
    bool Password_Use = false;
    OctetString HashOfPassword;
    bool LogFile_Use = false;
    uint32_t LogFile_UseKind = 0;
    uint32_t RegName_LogFile_MaxSize = 2;
    std::string LogFile_path;
    bool LimitConnections_Use = false;
    uint32_t LimitConnections_MaxCount = 1;
    uint32_t TCPPortNumber = 5279;
    uint32_t ResetConnections_kind = 0;
    bool HideTrayIcon_Use = false;
    bool IP_Filtering_Use = false;
    std::string IP_Filters;

    bool operator==(const TRegistrySettings&) const = default;
};

// The Host's process-wide record: written by the start-up sequence while no
// other thread exists, read by every thread afterwards without a lock.
TRegistrySettings& HostSettings();

// Puts every field to its default.
void SetDefaultSettings(TRegistrySettings& settings);

// What a read of the settings found besides the values.
struct SettingsReadReport {
    // A value was present but out of range or malformed, or a line of the key
    // could not be read.
    bool corrupted = false;
    // The errno of a hive file that exists but cannot be read (rights, size,
    // I/O); 0 when it was read or is missing.
    int error = 0;
    std::string hive_path;
    std::vector<platform::DamagedLine> damaged_lines;
};

// Resets the record to its defaults, then reads every value of the key under
// `root` that is present with the right type; a corrupted value never
// replaces the default. A missing file or key leaves all defaults. When a
// key is stored and SecurityKey_Use cannot be read, the key stays in use.
SettingsReadReport ReadRegistrySettingsReport(platform::RegistryHive root,
                                              TRegistrySettings& settings);

// The same; true when corrupted.
bool ReadRegistrySettings(platform::RegistryHive root, TRegistrySettings& settings);

// Opens or creates the key under `root` and writes every value in record
// order, AppVersion always as "2.0"; an empty key or hash is written as an
// empty REG_SZ. Stops at the first failure (earlier values stay written) and
// returns its errno; 0 when everything was written.
int WriteRegistrySettings(platform::RegistryHive root, const TRegistrySettings& settings);

// Path of "qvn-host.ini" in the data folder.
std::string HostIniPath();

// RunAsService of the INI file; true when the file, section or key is missing.
bool ReadRunAsService();

// The Host's hive: LocalMachine when its first argument is exactly "/service",
// otherwise as ToolSettingsRoot(). argv[0] is the program.
platform::RegistryHive HostSettingsRoot(int argc, const char* const argv[]);

// The configuration tool's hive: LocalMachine when RunAsService is true or
// missing, CurrentUser when it is false.
platform::RegistryHive ToolSettingsRoot();

}  // namespace qvn::host
