#include "admin/settings/admin_settings.h"

#include <climits>

#include "common/crypto_lib/crypto_lib.h"
#include "common/platform/ini_file.h"

namespace qvn::admin {

std::string AdminIniPath(const std::string& data_folder) {
    return data_folder + "/" + kAdminIniName;
}

AdminStartupValues ReadAdminSettings(const std::string& ini_path) {
    AdminStartupValues values;
    const platform::IniSnapshot ini = platform::IniSnapshot::Read(ini_path);
    if (!ini.HasSection(kMasterKeySection)) {
        values.FirstRun = true;
    } else {
        values.MasterKeyFlag =
            platform::ReadIniBool(ini_path, kMasterKeySection, kMasterKeyFlagKey, false);
        const std::string text = ini.Value(kMasterKeySection, kHashOfMasterKeyKey).value_or("");
        OctetString digest = text.empty() ? OctetString() : crypto_lib::ConvertRadix64(text, false);
        if (digest.size() == crypto_lib::kDigestOctets) {
            values.MasterKeyHash = std::move(digest);
        } else {
            values.MasterKeyFlag = false;
        }
    }
    const long kind =
        platform::ReadIniInteger(ini_path, kSettingsSection, kCloseConnectionKindKey, 0);
    values.CloseConnectionKind = kind >= INT_MIN && kind <= INT_MAX ? static_cast<int>(kind) : 3;
    const long zoom = platform::ReadIniInteger(ini_path, kSettingsSection, kOverviewZoomKey, -1);
    if (zoom > 0 && zoom <= INT_MAX) {
        values.OverviewZoom = static_cast<int>(zoom);
    }
    return values;
}

std::string MasterKeyHashText(const OctetString& digest) {
    OctetString text = crypto_lib::ConvertRadix64(digest, true);
    return text == crypto_lib::kRadix64UnavailableText ? std::string() : text;
}

int WriteMasterKeySettings(const std::string& ini_path, bool MasterKeyFlag,
                           const std::optional<OctetString>& digest) {
    if (int error =
            platform::WriteIniBool(ini_path, kMasterKeySection, kMasterKeyFlagKey, MasterKeyFlag);
        error != 0) {
        return error;
    }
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
