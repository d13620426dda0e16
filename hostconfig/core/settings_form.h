// The settings dialog's controls as plain values, bound to the Host's
// settings record through one table: loading fills the controls from the
// record, OK stores them back by the same rows. What the controls enable and
// what the port field accepts are decided here too, without a display.
//
//   SettingsForm form = LoadSettingsForm(settings);
//   form.PortNumEdit = "6000";
//   StoreSettingsForm(form, pending, settings);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/crypto_lib/octet_string.h"
#include "host/settings/registry_settings.h"
#include "hostconfig/core/config_texts.h"

namespace qvn::hostconfig {

// A group of radio buttons holds the index of its checked button.
inline constexpr uint32_t kNoRadioChecked = UINT32_MAX;
inline constexpr uint32_t kLevel1 = 0;  // Level1RadioButton, Level2RadioButton
inline constexpr uint32_t kLevel2 = 1;
inline constexpr uint32_t kClearLogAbove = 0;  // LoggingRadioButton1
inline constexpr uint32_t kNeverClearLog = 1;  // LoggingRadioButton2

// The controls of TPropertiesQVN_Host_Frm that hold values; their member
// initialisers are the controls' initial states.
struct SettingsForm {
    bool SecurityKeyUseCheckBox = false;
    uint32_t LevelRadioButton = kLevel1;
    bool PropertiesProtectCheckBox = false;
    bool LogUseCheckBox = false;
    uint32_t LoggingRadioButton = kClearLogAbove;
    int LogFileSizeSpinEdit = 2;
    std::string LogFileEdit;
    bool UseConnectionLimitationCheckBox = false;
    int MaxCountConnectionsSpinEdit = 1;
    std::string PortNumEdit = "5279";
    uint32_t TimeoutRadioButton = 0;  // RadioButton15sec, RadioButton60sec, RadioButtonNever
    bool TrayIconCheckBox = false;
    bool UseIPFilteringCheckBox = false;
    std::vector<std::string> IPListBox;

    bool operator==(const SettingsForm&) const = default;
};

// The spin edits' ranges.
inline constexpr int kLogFileSizeLowest = 1;
inline constexpr int kLogFileSizeHighest = 999;
inline constexpr int kMaxCountLowest = 0;
inline constexpr int kMaxCountHighest = 999;
inline constexpr size_t kPortFieldLength = 5;

// A new Security Key or password waiting for OK; wiped when dropped.
struct PendingSecrets {
    OctetString NewRSAPublicKey;
    OctetString NewPasswordHash;

    PendingSecrets() = default;
    PendingSecrets(const PendingSecrets&) = delete;
    PendingSecrets& operator=(const PendingSecrets&) = delete;
    ~PendingSecrets() {
        WipeOctets(NewRSAPublicKey);
        WipeOctets(NewPasswordHash);
    }
};

// Which dependent controls are enabled for the current values.
struct ControlEnabling {
    bool LevelRadioButtons = false;
    bool ChangeKeyButton = false;
    bool ChangePasswordButton = false;
    bool MaxCountConnectionsSpinEdit = false;
    bool EditFilterringButton = false;
    bool LoggingControls = false;  // log radio buttons, LogFileEdit, "...", show and clear
    bool LogFileSizeSpinEdit = false;

    bool operator==(const ControlEnabling&) const = default;
};

SettingsForm LoadSettingsForm(const host::TRegistrySettings& settings);

// The OK steps that turn the controls into settings: password, Security Key,
// log, IP filter, limit, port, time-out, tray icon. Logging on with an
// empty folder leaves no logging radio button checked.
void StoreSettingsForm(SettingsForm& form, const PendingSecrets& pending,
                       host::TRegistrySettings& settings);

ControlEnabling EnablingOf(const SettingsForm& form);

// True when the port field may hold this text: digits only, at most five.
bool PortTextAcceptable(std::string_view text);

// What keeps OK from storing the controls: a port the Host would refuse, or
// logging into a folder that cannot take the log file. Nothing when none.
std::optional<ConfigText> CheckSettingsForm(const SettingsForm& form);

// True when a folder name holds a character below 32 or DEL.
bool HasControlCharacters(std::string_view text);

// The IP_Filters text of the lines, each ended by CR LF, and the lines back.
std::string JoinFilterLines(const std::vector<std::string>& lines);
std::vector<std::string> SplitFilterLines(std::string_view text);

}  // namespace qvn::hostconfig
