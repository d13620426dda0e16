// The Admin's settings file "qvn-admin.ini" in the data folder: what the
// program knows after reading it at start-up (first run, Master Key flag and
// digest, time-out choice), and the writes of the first-run step and the
// Settings dialog.
//
//   AdminStartupValues values = ReadAdminSettings(AdminIniPath(data_folder));
//   if (values.FirstRun) { /* first-run dialogs, then WriteMasterKeySettings(...) */ }
#pragma once

#include <optional>
#include <string>

#include "common/crypto_lib/octet_string.h"
#include "common/platform/ini_file.h"

namespace qvn::admin {

inline constexpr char kAdminIniName[] = "qvn-admin.ini";
inline constexpr char kMasterKeySection[] = "Master Key";
inline constexpr char kMasterKeyFlagKey[] = "MasterKey_Flag";
inline constexpr char kHashOfMasterKeyKey[] = "HashOfMasterKey";
inline constexpr char kSettingsSection[] = "Settings";
inline constexpr char kCloseConnectionKindKey[] = "CloseConnectionKind";
// The overview's thumbnail width in pixels (the zoom slider's value).
inline constexpr char kOverviewZoomKey[] = "OverviewZoom";

// <data folder>/qvn-admin.ini
std::string AdminIniPath(const std::string& data_folder);

struct AdminStartupValues {
    // The file is missing or has no "Master Key" section: run the first-run steps.
    bool FirstRun = false;
    // Ask for the Master Key at start-up; only ever true with a 16-octet digest.
    bool MasterKeyFlag = false;
    OctetString MasterKeyHash;  // 16 octets, or empty
    int CloseConnectionKind = 0;
    std::optional<int> OverviewZoom;  // missing or not a number: the overview's default
    // What could not be read and was replaced by defaults: the file, skipped
    // lines, a flag or kind that is no boolean or integer, a digest that does
    // not convert to 16 octets (a missing crypto library is no damage).
    platform::IniDamage damage;
};

// Reads the file as the start-up steps do. A digest that does not convert to
// exactly 16 octets (or a missing crypto library) is dropped with the flag.
AdminStartupValues ReadAdminSettings(const std::string& ini_path);

// The radix-64 text stored as "HashOfMasterKey" for a digest; empty when the
// crypto library cannot convert it.
std::string MasterKeyHashText(const OctetString& digest);

// Writes "MasterKey_Flag" and, when given, "HashOfMasterKey" (as
// MasterKeyHashText). 0 or the errno of the first failed write.
int WriteMasterKeySettings(const std::string& ini_path, bool MasterKeyFlag,
                           const std::optional<OctetString>& digest);

// Writes "CloseConnectionKind" of section "Settings"; 0 or an errno.
int WriteCloseConnectionKind(const std::string& ini_path, int CloseConnectionKind);

// Writes "OverviewZoom" of section "Settings"; 0 or an errno.
int WriteOverviewZoom(const std::string& ini_path, int zoom);

}  // namespace qvn::admin
