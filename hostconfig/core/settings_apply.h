// OK in the settings dialog: checks the controls, stores them into the
// working settings, compares with what was read, writes the registry and
// tells a running Host to reload.
//
//   SettingsSession session;  // reads the settings
//   ApplyOutcome done = session.Apply(form);
//   if (done.message) { ShowMessageBox(...); }
#pragma once

#include <optional>
#include <string>

#include "host/settings/registry_settings.h"
#include "hostconfig/core/config_texts.h"
#include "hostconfig/core/settings_form.h"

namespace qvn::hostconfig {

// What changed between the settings read and the settings to store.
enum class SettingsChange {
    None,          // nothing is written, the Host is left alone
    PasswordOnly,  // written, the Host need not reload
    HostSettings,  // written, a running Host reloads
};

SettingsChange CompareSettings(const host::TRegistrySettings& snapshot,
                               const host::TRegistrySettings& settings);

struct ApplyOutcome {
    bool close_dialog = false;
    bool written = false;
    bool reload_posted = false;
    std::optional<ConfigText> message;  // to show before closing (or staying open)
};

// The settings the dialog works on: read once when it opens, with the copy
// OK compares against, and the secrets typed since.
class SettingsSession {
  public:
    // Reads the settings from the hive RunAsService chooses.
    SettingsSession();
    SettingsSession(const SettingsSession&) = delete;
    SettingsSession& operator=(const SettingsSession&) = delete;

    bool corrupted() const { return corrupted_; }
    const host::TRegistrySettings& settings() const { return settings_; }
    PendingSecrets& pending() { return pending_; }

    // "Reset settings": the defaults, and no pending secret.
    void ResetToDefaults();

    // OK. A form that cannot be stored keeps the dialog open with a message
    // and changes nothing.
    ApplyOutcome Apply(SettingsForm& form);

  private:
    host::TRegistrySettings settings_;
    bool corrupted_ = false;  // read before the snapshot is taken
    host::TRegistrySettings snapshot_;
    PendingSecrets pending_;
};

}  // namespace qvn::hostconfig
