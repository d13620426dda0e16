/*
 * Tests the settings form mapping: that loading and then storing changes nothing, that each
 * control loads from its record field, and a table of edits with the record change OK must make
 * for each. Further tests cover control enabling, the port field's character rule, the checks that
 * refuse a bad port or log folder, and the CR LF form of the filter lines. Each store case loads a
 * form from its own record, edits it, stores into a copy of that record and compares it with
 * another copy changed as expected.
 */
#include "hostconfig/core/settings_form.h"

#include <gtest/gtest.h>

#include <functional>

#include "host/settings/test_folders.h"

namespace qvn::hostconfig {
namespace {

using host::TRegistrySettings;

// A record with every value away from its default.
TRegistrySettings EverythingSet() {
    // Each field is set away from its default so that a mapping that drops or swaps a value shows
    // up in the round trip.
    TRegistrySettings settings;
    settings.SecurityKey_Use = true;
    // Any non-empty key will do; it only has to make the key box load as checked.
    settings.RSA_PublicKey = std::string("\x01\x02\x03\x04\x05", 5);
    settings.Security_Level = 1;
    settings.Password_Use = true;
    settings.HashOfPassword = std::string(16, '\x7f');
    settings.LogFile_Use = true;
    settings.LogFile_UseKind = 1;
    settings.RegName_LogFile_MaxSize = 7;
    settings.LogFile_path = "/var/log/quorvane";
    settings.LimitConnections_Use = true;
    settings.LimitConnections_MaxCount = 3;
    settings.TCPPortNumber = 6000;
    settings.ResetConnections_kind = 2;
    settings.HideTrayIcon_Use = true;
    settings.IP_Filtering_Use = true;
    // Stored in the CR LF ended form JoinFilterLines writes, so a load and store round trip gives
    // back the same text.
    settings.IP_Filters = "192.168.0.5\r\n10.*.*.*\r\n";
    return settings;
}

TEST(SettingsFormTest, LoadingThenStoringKeepsEveryValue) {
    // The default record covers the "off" paths and the full record covers the "on" paths of every
    // store.
    for (const TRegistrySettings& read : {TRegistrySettings{}, EverythingSet()}) {
        SettingsForm form = LoadSettingsForm(read);
        TRegistrySettings stored = read;
        // An empty PendingSecrets means no new key or password, so stored secrets must survive
        // unchanged.
        StoreSettingsForm(form, PendingSecrets{}, stored);
        EXPECT_EQ(stored, read);
    }
}

TEST(SettingsFormTest, LoadsEveryControl) {
    const SettingsForm form = LoadSettingsForm(EverythingSet());
    EXPECT_TRUE(form.SecurityKeyUseCheckBox);
    EXPECT_EQ(form.LevelRadioButton, kLevel2);
    EXPECT_TRUE(form.PropertiesProtectCheckBox);
    EXPECT_TRUE(form.LogUseCheckBox);
    EXPECT_EQ(form.LoggingRadioButton, kNeverClearLog);
    EXPECT_EQ(form.LogFileSizeSpinEdit, 7);
    EXPECT_EQ(form.LogFileEdit, "/var/log/quorvane");
    EXPECT_EQ(form.MaxCountConnectionsSpinEdit, 3);
    EXPECT_EQ(form.PortNumEdit, "6000");
    EXPECT_EQ(form.TimeoutRadioButton, 2u);
    EXPECT_TRUE(form.TrayIconCheckBox);
    EXPECT_EQ(form.IPListBox, (std::vector<std::string>{"192.168.0.5", "10.*.*.*"}));

    // Use flags set with no key and no hash stored, to show that both boxes need the stored value
    // as well.
    TRegistrySettings use_without_key;
    use_without_key.SecurityKey_Use = true;
    use_without_key.Password_Use = true;
    EXPECT_FALSE(LoadSettingsForm(use_without_key).SecurityKeyUseCheckBox);
    EXPECT_FALSE(LoadSettingsForm(use_without_key).PropertiesProtectCheckBox);
}

// Each row changes the controls loaded from `read` and expects what OK stores.
struct StoreCase {
    // Printed with a failing comparison to name the row.
    const char* name;
    // Both the record the form is loaded from and the starting point of the stored and expected
    // records.
    TRegistrySettings read;
    // Changes the loaded controls and may put a new key or hash into the pending secrets.
    std::function<void(SettingsForm&, PendingSecrets&)> edit;
    // Applied to a copy of `read`; an empty change means OK must leave the record as read.
    std::function<void(TRegistrySettings&)> expected_change;
};

TEST(SettingsFormTest, StoresWhatTheControlsSay) {
    const StoreCase cases[] = {
        {"key box checked, entry cancelled: no key", TRegistrySettings{},
         [](SettingsForm& form, PendingSecrets&) { form.SecurityKeyUseCheckBox = true; },
         [](TRegistrySettings&) {}},
        {"key box unchecked drops the key, keeps the level", EverythingSet(),
         [](SettingsForm& form, PendingSecrets&) { form.SecurityKeyUseCheckBox = false; },
         [](TRegistrySettings& settings) {
             settings.SecurityKey_Use = false;
             settings.RSA_PublicKey.clear();
         }},
        {"a new key replaces the stored one, level 1", EverythingSet(),
         [](SettingsForm& form, PendingSecrets& pending) {
             // A new key different from the stored one, to show that the pending key replaces it.
             pending.NewRSAPublicKey = "\x01\x01\x07\x09";
             form.LevelRadioButton = kLevel1;
         },
         [](TRegistrySettings& settings) {
             settings.RSA_PublicKey = "\x01\x01\x07\x09";
             // The level radio moved to level 1 while the key is kept, so the stored level becomes
             // 0.
             settings.Security_Level = 0;
         }},
        {"a new password is taken", TRegistrySettings{},
         [](SettingsForm& form, PendingSecrets& pending) {
             form.PropertiesProtectCheckBox = true;
             pending.NewPasswordHash = std::string(16, 'h');
         },
         [](TRegistrySettings& settings) {
             settings.Password_Use = true;
             settings.HashOfPassword = std::string(16, 'h');
         }},
        {"password box unchecked drops the hash", EverythingSet(),
         [](SettingsForm& form, PendingSecrets&) { form.PropertiesProtectCheckBox = false; },
         [](TRegistrySettings& settings) {
             settings.Password_Use = false;
             settings.HashOfPassword.clear();
         }},
        {"filtering with an empty list is stored as off", EverythingSet(),
         [](SettingsForm& form, PendingSecrets&) { form.IPListBox.clear(); },
         [](TRegistrySettings& settings) {
             settings.IP_Filtering_Use = false;
             // Filtering stays checked, so StoreFilter joins the empty list into an empty text
             // before storing the flag as off.
             settings.IP_Filters.clear();
         }},
        {"filtering off keeps the list", EverythingSet(),
         [](SettingsForm& form, PendingSecrets&) {
             form.UseIPFilteringCheckBox = false;
             form.IPListBox = {"1.1.1.1"};
         },
         [](TRegistrySettings& settings) { settings.IP_Filtering_Use = false; }},
        {"logging with an empty folder is stored as off", EverythingSet(),
         [](SettingsForm& form, PendingSecrets&) { form.LogFileEdit.clear(); },
         [](TRegistrySettings& settings) {
             settings.LogFile_Use = false;
             // The emptied folder text is written to the record before logging is turned off.
             settings.LogFile_path.clear();
         }},
        {"logging off keeps the other log values", EverythingSet(),
         [](SettingsForm& form, PendingSecrets&) {
             form.LogUseCheckBox = false;
             // A changed size must not reach the record while logging is off.
             form.LogFileSizeSpinEdit = 99;
         },
         [](TRegistrySettings& settings) { settings.LogFile_Use = false; }},
        {"an emptied port field keeps the port", EverythingSet(),
         [](SettingsForm& form, PendingSecrets&) { form.PortNumEdit.clear(); },
         [](TRegistrySettings&) {}},
        {"a typed port is taken", EverythingSet(),
         [](SettingsForm& form, PendingSecrets&) { form.PortNumEdit = "00080"; },
         [](TRegistrySettings& settings) { settings.TCPPortNumber = 80; }},
        {"limit off keeps the count", EverythingSet(),
         [](SettingsForm& form, PendingSecrets&) {
             form.UseConnectionLimitationCheckBox = false;
             // A changed count must not reach the record while the limit is off.
             form.MaxCountConnectionsSpinEdit = 0;
         },
         [](TRegistrySettings& settings) { settings.LimitConnections_Use = false; }},
        {"time-out and tray", TRegistrySettings{},
         [](SettingsForm& form, PendingSecrets&) {
             // 1 is within 0 to 2, so it is stored as it stands.
             form.TimeoutRadioButton = 1;
             form.TrayIconCheckBox = true;
         },
         [](TRegistrySettings& settings) {
             settings.ResetConnections_kind = 1;
             settings.HideTrayIcon_Use = true;
         }},
    };
    for (const StoreCase& row : cases) {
        SettingsForm form = LoadSettingsForm(row.read);
        // A fresh PendingSecrets for each row, as the type cannot be copied and each row fills its
        // own.
        PendingSecrets pending;
        row.edit(form, pending);
        TRegistrySettings stored = row.read;
        StoreSettingsForm(form, pending, stored);
        TRegistrySettings expected = row.read;
        row.expected_change(expected);
        // Compares whole records, so any field a row does not expect to change must keep its read
        // value.
        EXPECT_EQ(stored, expected) << row.name;
    }
}

TEST(SettingsFormTest, EmptyLogFolderUnchecksTheSizeRule) {
    // The default record loads with logging off and an empty folder, and the radio at "clear
    // above".
    SettingsForm form = LoadSettingsForm(TRegistrySettings{});
    form.LogUseCheckBox = true;
    TRegistrySettings stored;
    StoreSettingsForm(form, PendingSecrets{}, stored);
    // StoreLog changes the form as well as the record when the folder is empty.
    EXPECT_EQ(form.LoggingRadioButton, kNoRadioChecked);
    EXPECT_FALSE(stored.LogFile_Use);
}

TEST(SettingsFormTest, EnablesWhatTheBoxesAllow) {
    SettingsForm form;
    // A default form has every box off, so nothing dependent is enabled.
    EXPECT_EQ(EnablingOf(form), ControlEnabling{});
    form.SecurityKeyUseCheckBox = true;
    form.LogUseCheckBox = true;
    ControlEnabling enabling = EnablingOf(form);
    EXPECT_TRUE(enabling.LevelRadioButtons && enabling.ChangeKeyButton);
    // The size spin edit is on because the default logging radio is "clear above".
    EXPECT_TRUE(enabling.LoggingControls && enabling.LogFileSizeSpinEdit);
    EXPECT_FALSE(enabling.ChangePasswordButton || enabling.EditFilterringButton ||
                 enabling.MaxCountConnectionsSpinEdit);
    form.LoggingRadioButton = kNeverClearLog;
    form.PropertiesProtectCheckBox = true;
    form.UseIPFilteringCheckBox = true;
    form.UseConnectionLimitationCheckBox = true;
    enabling = EnablingOf(form);
    // "Never clear" turns the size spin edit off although logging stays on.
    EXPECT_FALSE(enabling.LogFileSizeSpinEdit);
    EXPECT_TRUE(enabling.ChangePasswordButton && enabling.EditFilterringButton &&
                enabling.MaxCountConnectionsSpinEdit);
}

TEST(SettingsFormTest, PortFieldTakesUpToFiveDigits) {
    // The empty text and five-digit values above the port range are allowed while typing; the
    // range is CheckSettingsForm's job.
    for (const char* text : {"", "0", "5279", "70000", "99999"}) {
        EXPECT_TRUE(PortTextAcceptable(text)) << text;
    }
    // Six digits, a space, a sign and an exponent each break the digits-only, five-character rule.
    for (const char* text : {"123456", "52 79", "-1", "1e3", "+80"}) {
        EXPECT_FALSE(PortTextAcceptable(text)) << text;
    }
}

TEST(SettingsFormTest, RefusesWhatTheHostWouldReadAsCorrupted) {
    // The cases expect Path("data") to name an existing, writable folder and Path("missing") a
    // path that does not exist.
    host::TestFolders folders;
    SettingsForm form;
    const struct {
        std::string port;
        std::optional<ConfigText> refusal;
    } ports[] = {{"", std::nullopt},
                 {"1", std::nullopt},
                 {"65535", std::nullopt},
                 {"0", ConfigText::PortOutOfRange},
                 {"65536", ConfigText::PortOutOfRange},
                 {"70000", ConfigText::PortOutOfRange}};
    for (const auto& row : ports) {
        form.PortNumEdit = row.port;
        EXPECT_EQ(CheckSettingsForm(form), row.refusal) << row.port;
    }
    // A valid port, so only the folder decides the outcome of each case below.
    form.PortNumEdit = "5279";
    form.LogUseCheckBox = true;
    const struct {
        std::string folder;
        std::optional<ConfigText> refusal;
    } folders_cases[] = {
        {folders.Path("data"), std::nullopt},
        {"", std::nullopt},
        {folders.Path("missing"), ConfigText::FolderMissing},
        {folders.Path("data") + "\nline", ConfigText::FolderNameHasControlCharacters},
    };
    for (const auto& row : folders_cases) {
        // Logging is on, so each folder is checked; the empty one is let through because OK stores
        // it as logging off.
        form.LogFileEdit = row.folder;
        EXPECT_EQ(CheckSettingsForm(form), row.refusal) << row.folder;
    }
    form.LogUseCheckBox = false;
    form.LogFileEdit = folders.Path("missing");
    // With logging off the folder is not checked at all, even when it is missing.
    EXPECT_EQ(CheckSettingsForm(form), std::nullopt);
}

TEST(SettingsFormTest, FilterLinesEndWithCRLF) {
    // The last line gets a CR LF too.
    EXPECT_EQ(JoinFilterLines({"192.168.0.5", "192.168.*.*"}), "192.168.0.5\r\n192.168.*.*\r\n");
    EXPECT_EQ(SplitFilterLines("192.168.0.5\r\n192.168.*.*\r\n"),
              (std::vector<std::string>{"192.168.0.5", "192.168.*.*"}));
    // Text without any CR LF still gives one line.
    EXPECT_EQ(SplitFilterLines("10.0.0.1"), (std::vector<std::string>{"10.0.0.1"}));
    // An empty text gives no lines, not one empty line.
    EXPECT_TRUE(SplitFilterLines("").empty());
}

}  // namespace
}  // namespace qvn::hostconfig
