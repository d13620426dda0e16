/*
 * Reads and writes the Admin's INI file through the platform INI helpers. ReadAdminSettings takes
 * one snapshot, starts from its damage report and fills AdminStartupValues key by key. For a value
 * that does not parse, it adds "section/key" to unusable_values and keeps the default. Each writer
 * changes one or two keys and returns 0 or an errno.
 */
#include "admin/settings/admin_settings.h"

#include <climits>

#include "common/crypto_lib/crypto_lib.h"
#include "common/platform/ini_file.h"

namespace qvn::admin {

std::string AdminIniPath(const std::string& data_folder) {
    return data_folder + "/" + kAdminIniName;
}

namespace {

std::string ValueName(std::string_view section, std::string_view key) {
    return std::string(section) + "/" + std::string(key);
}

void ReadMasterKeySection(const platform::IniSnapshot& ini, AdminStartupValues& values) {
    const std::optional<std::string> flag = ini.Value(kMasterKeySection, kMasterKeyFlagKey);
    // A missing flag reads as false without damage; only a present value that is not a boolean is
    // reported.
    const std::optional<bool> flag_value = flag ? platform::IniBool(*flag) : false;
    if (!flag_value) {
        values.damage.unusable_values.push_back(ValueName(kMasterKeySection, kMasterKeyFlagKey));
    }
    values.MasterKeyFlag = flag_value.value_or(false);
    const std::string text = ini.Value(kMasterKeySection, kHashOfMasterKeyKey).value_or("");
    // An empty text skips the conversion and gives an empty digest, which then fails the size
    // check.
    OctetString digest = text.empty() ? OctetString() : crypto_lib::ConvertRadix64(text, false);
    if (digest.size() == crypto_lib::kDigestOctets) {
        values.MasterKeyHash = std::move(digest);
        return;
    }
    // A digest that does not convert is damage, unless the crypto library is
    // what is missing (an empty one is written when it was missing).
    if (!text.empty() && digest != crypto_lib::kRadix64UnavailableText) {
        values.damage.unusable_values.push_back(ValueName(kMasterKeySection, kHashOfMasterKeyKey));
    }
    // Without a stored digest the flag is cleared, so a true flag always comes with one.
    values.MasterKeyFlag = false;
}

}  // namespace

AdminStartupValues ReadAdminSettings(const std::string& ini_path) {
    AdminStartupValues values;
    const platform::IniSnapshot ini = platform::IniSnapshot::Read(ini_path);
    values.damage = ini.Damage();
    // A missing file has no section either, so it counts as a first run; the Settings keys are
    // still read.
    if (!ini.HasSection(kMasterKeySection)) {
        values.FirstRun = true;
    } else {
        ReadMasterKeySection(ini, values);
    }
    const std::optional<std::string> kind_text =
        ini.Value(kSettingsSection, kCloseConnectionKindKey);
    // A missing key gives 0, not damage.
    const std::optional<long> kind = kind_text ? platform::IniInteger(*kind_text) : 0;
    if (!kind) {
        values.damage.unusable_values.push_back(
            ValueName(kSettingsSection, kCloseConnectionKindKey));
    }
    const long kind_value = kind.value_or(0);
    values.CloseConnectionKind =
        kind_value >= INT_MIN && kind_value <= INT_MAX ? static_cast<int>(kind_value) : 3;
    const std::optional<long> zoom =
        platform::IniInteger(ini.Value(kSettingsSection, kOverviewZoomKey).value_or(""));
    // A missing, unparsable, zero or negative zoom leaves OverviewZoom empty, without damage.
    if (zoom && *zoom > 0 && *zoom <= INT_MAX) {
        values.OverviewZoom = static_cast<int>(*zoom);
    }
    return values;
}

std::string MasterKeyHashText(const OctetString& digest) {
    OctetString text = crypto_lib::ConvertRadix64(digest, true);
    // The empty text written when the library is missing is later read back as no digest and no
    // damage.
    return text == crypto_lib::kRadix64UnavailableText ? std::string() : text;
}

int WriteMasterKeySettings(const std::string& ini_path, bool MasterKeyFlag,
                           const std::optional<OctetString>& digest) {
    // The flag is written first; if that write fails, the digest is not written.
    if (int error =
            platform::WriteIniBool(ini_path, kMasterKeySection, kMasterKeyFlagKey, MasterKeyFlag);
        error != 0) {
        return error;
    }
    // When no digest is given, the stored one is left as it is.
    if (!digest) {
        return 0;
    }
    return platform::WriteIniString(ini_path, kMasterKeySection, kHashOfMasterKeyKey,
                                    MasterKeyHashText(*digest));
}

int WriteCloseConnectionKind(const std::string& ini_path, int CloseConnectionKind) {
    return platform::WriteIniInteger(ini_path, kSettingsSection, kCloseConnectionKindKey,
                                     CloseConnectionKind);
}

int WriteOverviewZoom(const std::string& ini_path, int zoom) {
    return platform::WriteIniInteger(ini_path, kSettingsSection, kOverviewZoomKey, zoom);
}

}  // namespace qvn::admin
