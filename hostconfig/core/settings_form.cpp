/*
 * Maps the settings dialog's controls to and from the Host's settings record through one table of
 * paired load and store functions, and checks the controls before OK. LoadSettingsForm runs every
 * row's load over a default SettingsForm; StoreSettingsForm runs every row's store in the same
 * order. Each store reads only the form and the pending secrets and writes only its own settings
 * fields, except StoreLog, which may also change the form's logging radio button.
 * CheckSettingsForm is separate from storing, so a caller is expected to run it first and store
 * only when it returns nothing.
 */
#include "hostconfig/core/settings_form.h"

#include <unistd.h>

#include <charconv>
#include <filesystem>

namespace qvn::hostconfig {
namespace {

using host::TRegistrySettings;

// One group of controls and the settings it shows: how the dialog loads it
// and how OK stores it back.
struct FormBinding {
    // Fills this group's controls from the record; between them the rows set every control of
    // SettingsForm.
    void (*load)(const TRegistrySettings& settings, SettingsForm& form);
    // Writes this group back; a store may leave fields untouched so that switching a feature off
    // keeps its other values.
    void (*store)(SettingsForm& form, const PendingSecrets& pending, TRegistrySettings& settings);
};

void LoadSecurityKey(const TRegistrySettings& settings, SettingsForm& form) {
    // A use flag without a stored key loads as unchecked, so the dialog never shows the key as on
    // when there is nothing to use.
    form.SecurityKeyUseCheckBox = settings.SecurityKey_Use && !settings.RSA_PublicKey.empty();
    // Any non-zero level loads as level 2; only 0 loads as level 1.
    form.LevelRadioButton = settings.Security_Level != 0 ? kLevel2 : kLevel1;
}

// A key is kept only while the box is checked and a key exists, stored or new.
void StoreSecurityKey(SettingsForm& form, const PendingSecrets& pending,
                      TRegistrySettings& settings) {
    // A checked box with no stored and no new key falls to the else branch and is stored as off.
    if (form.SecurityKeyUseCheckBox &&
        (!settings.RSA_PublicKey.empty() || !pending.NewRSAPublicKey.empty())) {
        settings.SecurityKey_Use = true;
        if (!pending.NewRSAPublicKey.empty()) {
            // A new key wins over the stored one; without one the stored key stays.
            settings.RSA_PublicKey = pending.NewRSAPublicKey;
        }
        // The level is written only while a key is kept; the else branch leaves it as it was.
        settings.Security_Level = form.LevelRadioButton == kLevel1 ? 0 : 1;
    } else {
        settings.SecurityKey_Use = false;
        settings.RSA_PublicKey.clear();
    }
}

void LoadPassword(const TRegistrySettings& settings, SettingsForm& form) {
    // As with the Security Key, the box loads checked only when a hash is stored too.
    form.PropertiesProtectCheckBox = settings.Password_Use && !settings.HashOfPassword.empty();
}

void StorePassword(SettingsForm& form, const PendingSecrets& pending, TRegistrySettings& settings) {
    // A new hash replaces the stored one; an empty new hash keeps the stored one, and with neither
    // the password is stored as off.
    if (form.PropertiesProtectCheckBox &&
        (!settings.HashOfPassword.empty() || !pending.NewPasswordHash.empty())) {
        settings.Password_Use = true;
        if (!pending.NewPasswordHash.empty()) {
            settings.HashOfPassword = pending.NewPasswordHash;
        }
    } else {
        settings.Password_Use = false;
        settings.HashOfPassword.clear();
    }
}

void LoadLog(const TRegistrySettings& settings, SettingsForm& form) {
    form.LogUseCheckBox = settings.LogFile_Use;
    // Any non-zero kind loads as "never clear"; 0 loads as "clear above the size".
    form.LoggingRadioButton = settings.LogFile_UseKind != 0 ? kNeverClearLog : kClearLogAbove;
    form.LogFileSizeSpinEdit = static_cast<int>(settings.RegName_LogFile_MaxSize);
    form.LogFileEdit = settings.LogFile_path;
}

// Logging off keeps the other log values as they were.
void StoreLog(SettingsForm& form, const PendingSecrets&, TRegistrySettings& settings) {
    if (!form.LogUseCheckBox) {
        settings.LogFile_Use = false;
        return;
    }
    settings.LogFile_Use = true;
    // Every radio value other than kClearLogAbove, kNoRadioChecked included, is stored as kind 1.
    settings.LogFile_UseKind = form.LoggingRadioButton == kClearLogAbove ? 0 : 1;
    settings.RegName_LogFile_MaxSize = static_cast<uint32_t>(form.LogFileSizeSpinEdit);
    settings.LogFile_path = form.LogFileEdit;
    // The folder text was already stored above, so an emptied field leaves an empty path in the
    // record as well as logging off.
    if (form.LogFileEdit.empty()) {
        // Leaves no logging radio button checked, which also turns off the size spin edit in
        // EnablingOf.
        form.LoggingRadioButton = kNoRadioChecked;
        settings.LogFile_Use = false;
    }
}

void LoadLimit(const TRegistrySettings& settings, SettingsForm& form) {
    form.UseConnectionLimitationCheckBox = settings.LimitConnections_Use;
    form.MaxCountConnectionsSpinEdit = static_cast<int>(settings.LimitConnections_MaxCount);
}

void StoreLimit(SettingsForm& form, const PendingSecrets&, TRegistrySettings& settings) {
    settings.LimitConnections_Use = form.UseConnectionLimitationCheckBox;
    // The count is stored only while the limit is on, so unchecking it keeps the old count.
    if (form.UseConnectionLimitationCheckBox) {
        settings.LimitConnections_MaxCount =
            static_cast<uint32_t>(form.MaxCountConnectionsSpinEdit);
    }
}

std::optional<uint32_t> PortOfText(std::string_view text) {
    uint32_t port = 0;
    // from_chars takes digits only: an empty text, a sign or spaces give an error, and a value
    // above uint32_t range gives result_out_of_range.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // Text left over after the digits, as in "80x", is refused too, so only a text that is wholly
    // a number converts.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    // Leading zeros convert: "00080" gives 80.
    return port;
}

void LoadPort(const TRegistrySettings& settings, SettingsForm& form) {
    form.PortNumEdit = std::to_string(settings.TCPPortNumber);
}

// An emptied field, or one that does not convert, keeps the stored port.
void StorePort(SettingsForm& form, const PendingSecrets&, TRegistrySettings& settings) {
    // The range is not checked here; CheckSettingsForm refuses out-of-range ports before OK
    // stores.
    if (const std::optional<uint32_t> port = PortOfText(form.PortNumEdit)) {
        settings.TCPPortNumber = *port;
    }
}

void LoadTimeout(const TRegistrySettings& settings, SettingsForm& form) {
    form.TimeoutRadioButton = settings.ResetConnections_kind;
}

void StoreTimeout(SettingsForm& form, const PendingSecrets&, TRegistrySettings& settings) {
    // A value above 2, kNoRadioChecked included, is stored as 2.
    settings.ResetConnections_kind = form.TimeoutRadioButton <= 2 ? form.TimeoutRadioButton : 2;
}

void LoadTray(const TRegistrySettings& settings, SettingsForm& form) {
    form.TrayIconCheckBox = settings.HideTrayIcon_Use;
}

void StoreTray(SettingsForm& form, const PendingSecrets&, TRegistrySettings& settings) {
    settings.HideTrayIcon_Use = form.TrayIconCheckBox;
}

void LoadFilter(const TRegistrySettings& settings, SettingsForm& form) {
    form.UseIPFilteringCheckBox = settings.IP_Filtering_Use;
    // The record holds the list as one text of CR LF ended lines; the list box holds one entry per
    // line.
    form.IPListBox = SplitFilterLines(settings.IP_Filters);
}

// Filtering with an empty list would refuse everybody: it is stored as off.
// Filtering off keeps the list that was stored.
void StoreFilter(SettingsForm& form, const PendingSecrets&, TRegistrySettings& settings) {
    // Turning filtering off writes only the flag, so the stored list survives a later re-enable.
    if (!form.UseIPFilteringCheckBox) {
        settings.IP_Filtering_Use = false;
        return;
    }
    // The list is written before the flag, so an emptied list is stored as an empty text with
    // filtering off.
    settings.IP_Filters = JoinFilterLines(form.IPListBox);
    settings.IP_Filtering_Use = !form.IPListBox.empty();
}

// In the order the dialog loads its controls.
constexpr FormBinding kFormBindings[] = {
    {LoadSecurityKey, StoreSecurityKey},
    {LoadPassword, StorePassword},
    {LoadLog, StoreLog},
    {LoadLimit, StoreLimit},
    {LoadPort, StorePort},
    {LoadTimeout, StoreTimeout},
    {LoadTray, StoreTray},
    {LoadFilter, StoreFilter},
};

// The line end used both to join and to split the IP filter text.
constexpr std::string_view kLineEnd = "\r\n";

// True when the log file could be created or appended to in the folder.
bool FolderTakesLogFile(const std::string& folder) {
    // Write permission lets the file be created in the folder and search permission lets it be
    // reached; access uses the process's real user and group.
    return access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

SettingsForm LoadSettingsForm(const TRegistrySettings& settings) {
    // Starts from the member initialisers; every row then overwrites its controls from the record.
    SettingsForm form;
    for (const FormBinding& binding : kFormBindings) {
        binding.load(settings, form);
    }
    return form;
}

void StoreSettingsForm(SettingsForm& form, const PendingSecrets& pending,
                       TRegistrySettings& settings) {
    // The form is not const because StoreLog can uncheck the logging radio button.
    for (const FormBinding& binding : kFormBindings) {
        binding.store(form, pending, settings);
    }
}

ControlEnabling EnablingOf(const SettingsForm& form) {
    ControlEnabling enabling;
    enabling.LevelRadioButtons = form.SecurityKeyUseCheckBox;
    enabling.ChangeKeyButton = form.SecurityKeyUseCheckBox;
    enabling.ChangePasswordButton = form.PropertiesProtectCheckBox;
    enabling.MaxCountConnectionsSpinEdit = form.UseConnectionLimitationCheckBox;
    enabling.EditFilterringButton = form.UseIPFilteringCheckBox;
    enabling.LoggingControls = form.LogUseCheckBox;
    // The size spin edit is enabled only while logging is on and "clear above" is chosen.
    enabling.LogFileSizeSpinEdit = form.LogUseCheckBox && form.LoggingRadioButton == kClearLogAbove;
    return enabling;
}

bool PortTextAcceptable(std::string_view text) {
    // Accepts at most five digits and the empty text, so "99999" passes here; CheckSettingsForm
    // refuses it by range.
    if (text.size() > kPortFieldLength) {
        return false;
    }
    for (const char character : text) {
        if (character < '0' || character > '9') {
            return false;
        }
    }
    return true;
}

std::optional<ConfigText> CheckSettingsForm(const SettingsForm& form) {
    // An empty port field is not refused, since StorePort then keeps the stored port.
    if (!form.PortNumEdit.empty()) {
        const std::optional<uint32_t> port = PortOfText(form.PortNumEdit);
        // Port 0 and anything above host::kHighestTCPPort are refused, as is text that does not
        // convert at all.
        if (!port || *port < 1 || *port > host::kHighestTCPPort) {
            return ConfigText::PortOutOfRange;
        }
    }
    // The folder is checked only while logging is on and the field holds text; an empty folder is
    // stored as logging off instead.
    if (form.LogUseCheckBox && !form.LogFileEdit.empty()) {
        // Control characters are checked first, so a name such as "data\nline" is reported for its
        // characters, not as a missing folder.
        if (HasControlCharacters(form.LogFileEdit)) {
            return ConfigText::FolderNameHasControlCharacters;
        }
        std::error_code error;
        // The error_code overload does not throw; a failure to query counts as a missing folder.
        if (!std::filesystem::is_directory(form.LogFileEdit, error)) {
            return ConfigText::FolderMissing;
        }
        if (!FolderTakesLogFile(form.LogFileEdit)) {
            return ConfigText::FolderNotWritable;
        }
    }
    return std::nullopt;
}

bool HasControlCharacters(std::string_view text) {
    // Reads bytes as unsigned so that bytes from 128 up, as in UTF-8 names, are not taken for
    // control characters.
    for (const unsigned char character : text) {
        if (character < 32 || character == 127) {
            return true;
        }
    }
    return false;
}

std::string JoinFilterLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        // Each line, the last one too, gets its own CR LF: {"a","b"} gives "a\r\nb\r\n", and an
        // empty list gives "".
        text += line;
        text += kLineEnd;
    }
    return text;
}

std::vector<std::string> SplitFilterLines(std::string_view text) {
    std::vector<std::string> lines;
    // A trailing CR LF empties the text and ends the loop, so "a\r\nb\r\n" gives two lines with no
    // empty third; an empty text gives no lines.
    while (!text.empty()) {
        const size_t end = text.find(kLineEnd);
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + kLineEnd.size());
    }
    return lines;
}

}  // namespace qvn::hostconfig
