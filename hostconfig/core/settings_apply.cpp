/*
 * Applies the settings dialog. A session reads the tool's settings once and keeps a snapshot of
 * them. Apply validates the form and stores it, together with any pending secrets, into the
 * working settings. It then classifies the change against the snapshot and writes the registry
 * when anything changed. For a change beyond the password, it also posts a reload to a running
 * Host.
 */
#include "hostconfig/core/settings_apply.h"

#include "common/platform/class_window.h"
#include "host/connection/host_window_messages.h"

namespace qvn::hostconfig {

SettingsChange CompareSettings(const host::TRegistrySettings& snapshot,
                               const host::TRegistrySettings& settings) {
    // AppVersion and the password fields are copied from the snapshot, so the first comparison
    // sees only the other settings. A new password hash alone leaves this copy equal to the
    // snapshot and falls through to PasswordOnly.
    host::TRegistrySettings without_password = settings;
    without_password.AppVersion = snapshot.AppVersion;
    without_password.HashOfPassword = snapshot.HashOfPassword;
    without_password.Password_Use = snapshot.Password_Use;
    if (without_password != snapshot) {
        return SettingsChange::HostSettings;
    }
    if (settings.HashOfPassword != snapshot.HashOfPassword ||
        settings.Password_Use != snapshot.Password_Use) {
        return SettingsChange::PasswordOnly;
    }
    return SettingsChange::None;
}

// Members initialise in declaration order: settings_, then corrupted_, then snapshot_. The read
// therefore fills settings_ before snapshot_ copies it.
SettingsSession::SettingsSession()
    : corrupted_(host::ReadRegistrySettings(host::ToolSettingsRoot(), settings_)),
      snapshot_(settings_) {}

void SettingsSession::ResetToDefaults() {
    host::SetDefaultSettings(settings_);
    WipeOctets(pending_.NewRSAPublicKey);
    WipeOctets(pending_.NewPasswordHash);
}

ApplyOutcome SettingsSession::Apply(SettingsForm& form) {
    if (const std::optional<ConfigText> refusal = CheckSettingsForm(form)) {
        ApplyOutcome stay_open;
        stay_open.message = refusal;
        return stay_open;
    }
    // The Host window is looked for before anything is stored. A password-only change then clears
    // the flag, so only other changes post a reload.
    bool host_listens = platform::FindWindowByClass(host::kHandlerWindowClass);
    StoreSettingsForm(form, pending_, settings_);
    const SettingsChange change = CompareSettings(snapshot_, settings_);
    ApplyOutcome outcome;
    outcome.close_dialog = true;
    if (change == SettingsChange::None) {
        return outcome;
    }
    if (change == SettingsChange::PasswordOnly) {
        host_listens = false;
    }
    if (host::WriteRegistrySettings(host::ToolSettingsRoot(), settings_) == 0) {
        outcome.written = true;
    } else {
        outcome.message = ConfigText::CantSaveRegistry;
    }
    // Values written before a failure are in force too: the Host reloads anyway.
    if (host_listens) {
        outcome.reload_posted = platform::PostMessageToClass(host::kHandlerWindowClass,
                                                             host::WM_HOST_RELOAD, 0, 0) == 0;
    }
    return outcome;
}

}  // namespace qvn::hostconfig
