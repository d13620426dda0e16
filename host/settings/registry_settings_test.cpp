/*
 * Tests the settings record against a registry kept in files under a temporary folder. The tests
 * cover reading a missing key, reading each value as stored with its range and type checks,
 * writing a record and reading it back in order and type, the errno of a failed write, and the
 * choice of hive from the service switch and the INI file. Each test first creates a TestFolders,
 * so the registry, data and runtime folders are fresh and the environment points at them until it
 * is destroyed.
 */
#include "host/settings/registry_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/platform/ini_file.h"
#include "host/settings/test_folders.h"

namespace qvn::host {
namespace {

using platform::RegistryHive;
using platform::RegistryKey;
using platform::RegistryValue;

using StoredValues = std::vector<std::pair<std::string, RegistryValue>>;

// Opens or creates the settings key and stores each pair. An ASSERT here leaves only this helper,
// so a failed store is reported while the test goes on to read.
void StoreValues(RegistryHive hive, const StoredValues& values) {
    platform::RegistryOpenResult opened = RegistryKey::OpenForWriting(hive, kHostSettingsKeyPath);
    ASSERT_TRUE(opened.key) << opened.error;
    for (const auto& [name, value] : values) {
        ASSERT_EQ(opened.key->SetValue(name, value), 0) << name;
    }
}

// A well-formed public key string: exponent of 6 octets, modulus of 40.
OctetString PublicKey48() {
    // Two length octets and then 46 more make 2 + 6 + 40 = 48 octets in all, which is the total
    // the two lengths announce.
    OctetString key = {6, 40};
    for (int octet = 0; octet < 46; ++octet) {
        key.push_back(static_cast<char>(0x80 + octet));
    }
    return key;
}

// A record put through SetDefaultSettings, the starting point of every expected value.
TRegistrySettings Defaults() {
    TRegistrySettings settings;
    SetDefaultSettings(settings);
    return settings;
}

// With no hive at all the read returns false and resets any changed field: the port set to 1 comes
// back as 5279, and the log path becomes this TestFolders' data folder.
TEST(ReadRegistrySettingsTest, MissingKeyGivesDefaultsWithoutCorruption) {
    TestFolders folders;
    TRegistrySettings settings;
    settings.TCPPortNumber = 1;
    EXPECT_FALSE(ReadRegistrySettings(RegistryHive::LocalMachine, settings));
    EXPECT_EQ(settings, Defaults());
    EXPECT_EQ(settings.TCPPortNumber, 5279u);
    EXPECT_EQ(settings.LogFile_path, folders.Path("data"));
}

// Each row stores its values under LocalMachine and reads them back. It then compares the whole
// record with the defaults as changed by the row's expect, and checks the corrupted flag. For
// DWORD and text fields, a value of the other type is skipped without setting the flag. An
// out-of-range value sets the flag and keeps the default.
TEST(ReadRegistrySettingsTest, ChecksEveryValueAsStored) {
    const OctetString key48 = PublicKey48();
    const OctetString hash16(16, '\x5a');
    const struct {
        const char* name;
        StoredValues stored;
        std::function<void(TRegistrySettings&)> expect;
        bool corrupted;
    } cases[] = {
        {"empty key: AppVersion reads as empty",
         {},
         [](TRegistrySettings& s) { s.AppVersion.clear(); },
         false},
        {"48-byte key beginning 6, 40 is accepted",
         {{"SecurityKey_Use", RegistryValue::Dword(1)},
          {"RSA_PublicKey", RegistryValue::Binary(key48)},
          {"Security_Level", RegistryValue::Dword(1)}},
         [&](TRegistrySettings& s) {
             // Key, use and level are all taken as stored, because the 48 octets match 2 + 6 + 40.
             s.SecurityKey_Use = true;
             s.RSA_PublicKey = key48;
             s.Security_Level = 1;
         },
         false},
        {"key one byte short is dropped, SecurityKey_Use kept",
         {{"SecurityKey_Use", RegistryValue::Dword(1)},
          {"RSA_PublicKey", RegistryValue::Binary(key48.substr(0, 47))},
          {"Security_Level", RegistryValue::Dword(1)}},
         [](TRegistrySettings& s) { s.SecurityKey_Use = true; },
         true},
        {"key of one byte cannot hold its lengths",
         {{"SecurityKey_Use", RegistryValue::Dword(1)},
          {"RSA_PublicKey", RegistryValue::Binary("\x06")}},
         [](TRegistrySettings& s) { s.SecurityKey_Use = true; },
         true},
        {"key as empty REG_SZ switches the key and level off",
         {{"SecurityKey_Use", RegistryValue::Dword(1)},
          {"RSA_PublicKey", RegistryValue::String("")},
          {"Security_Level", RegistryValue::Dword(1)}},
         [](TRegistrySettings&) {},
         false},
        // A stored key that cannot be used must not switch authentication off.
        {"key longer than 100 bytes is dropped, SecurityKey_Use kept",
         {{"SecurityKey_Use", RegistryValue::Dword(1)},
          {"RSA_PublicKey", RegistryValue::Binary(OctetString(101, '\x01'))}},
         [](TRegistrySettings& s) { s.SecurityKey_Use = true; },
         true},
        {"key stored as non-empty text is dropped, SecurityKey_Use kept",
         {{"SecurityKey_Use", RegistryValue::Dword(1)},
          {"RSA_PublicKey", RegistryValue::String(key48)},
          {"Security_Level", RegistryValue::Dword(1)}},
         [](TRegistrySettings& s) { s.SecurityKey_Use = true; },
         true},
        {"password hash of 16 bytes is kept",
         {{"Password_Use", RegistryValue::Dword(1)},
          {"HashOfPassword", RegistryValue::Binary(hash16)}},
         [&](TRegistrySettings& s) {
             // Only 16 octets (kPasswordHashOctets) are kept. Fifteen marks the read corrupted,
             // while seventeen is skipped without the flag.
             s.Password_Use = true;
             s.HashOfPassword = hash16;
         },
         false},
        {"password hash of 15 bytes is dropped",
         {{"Password_Use", RegistryValue::Dword(1)},
          {"HashOfPassword", RegistryValue::Binary(hash16.substr(0, 15))}},
         [](TRegistrySettings& s) { s.Password_Use = true; },
         true},
        {"password hash of 17 bytes is unreadable",
         {{"HashOfPassword", RegistryValue::Binary(hash16 + "x")}},
         [](TRegistrySettings&) {},
         false},
        {"log size 0", {{"RegName_LogFile_MaxSize", RegistryValue::Dword(0)}}, {}, true},
        {"log size 1000", {{"RegName_LogFile_MaxSize", RegistryValue::Dword(1000)}}, {}, true},
        {"log kind 2", {{"LogFile_UseKind", RegistryValue::Dword(2)}}, {}, true},
        {"limit -1", {{"LimitConnections_MaxCount", RegistryValue::Dword(0xFFFFFFFF)}}, {}, true},
        {"limit 1000", {{"LimitConnections_MaxCount", RegistryValue::Dword(1000)}}, {}, true},
        {"port 0", {{"TCPPortNumber", RegistryValue::Dword(0)}}, {}, true},
        {"port 65536 would bind port 0",
         {{"TCPPortNumber", RegistryValue::Dword(65536)}},
         {},
         true},
        {"time-out kind 3", {{"ResetConnections_kind", RegistryValue::Dword(3)}}, {}, true},
        {"security level 2",
         {{"RSA_PublicKey", RegistryValue::Binary(key48)},
          {"Security_Level", RegistryValue::Dword(2)}},
         [&](TRegistrySettings& s) { s.RSA_PublicKey = key48; },
         true},
        {"REG_SZ where a DWORD belongs keeps the default",
         {{"TCPPortNumber", RegistryValue::String("80")},
          {"RSA_PublicKey", RegistryValue::Binary(key48)}},
         [&](TRegistrySettings& s) { s.RSA_PublicKey = key48; },
         false},
        {"an unreadable key use never switches a stored key off",
         {{"SecurityKey_Use", RegistryValue::String("0")},
          {"RSA_PublicKey", RegistryValue::Binary(key48)}},
         [&](TRegistrySettings& s) {
             // A SecurityKey_Use stored as text cannot be read. With a key stored, the use stays
             // true and the read reports corruption.
             s.RSA_PublicKey = key48;
             s.SecurityKey_Use = true;
         },
         true},
        {"DWORD where text belongs keeps the default",
         {{"AppVersion", RegistryValue::Dword(3)}, {"LogFile_path", RegistryValue::Dword(3)}},
         [](TRegistrySettings&) {},
         false},
        {"empty log path keeps the default, any non-zero flag is true",
         {{"LogFile_path", RegistryValue::String("")},
          {"LogFile_Use", RegistryValue::Dword(7)},
          {"HideTrayIcon_Use", RegistryValue::Dword(2)}},
         [](TRegistrySettings& s) {
             // LogFile_Use 7 and HideTrayIcon_Use 2 both read as true, and the empty LogFile_path
             // keeps the data-folder default.
             s.LogFile_Use = true;
             s.HideTrayIcon_Use = true;
         },
         false},
        {"range edges are accepted",
         {{"AppVersion", RegistryValue::String("1.9")},
          {"LogFile_UseKind", RegistryValue::Dword(1)},
          {"RegName_LogFile_MaxSize", RegistryValue::Dword(999)},
          {"LimitConnections_MaxCount", RegistryValue::Dword(0)},
          {"TCPPortNumber", RegistryValue::Dword(65535)},
          {"ResetConnections_kind", RegistryValue::Dword(2)},
          {"LogFile_path", RegistryValue::String("/var/log/qvn")},
          {"IP_Filtering_Use", RegistryValue::Dword(1)},
          {"IP_Filters", RegistryValue::String("10.0.0.*\r\n")}},
         [](TRegistrySettings& s) {
             // With the neighbouring rows this fixes the edges: log size 999 is kept but 0 and
             // 1000 are not, limit 0 is kept, port 65535 is kept but 0 and 65536 are not, log kind
             // 1 and time-out kind 2 are kept.
             s.AppVersion = "1.9";
             s.LogFile_UseKind = 1;
             s.RegName_LogFile_MaxSize = 999;
             s.LimitConnections_MaxCount = 0;
             s.TCPPortNumber = 65535;
             s.ResetConnections_kind = 2;
             s.LogFile_path = "/var/log/qvn";
             s.IP_Filtering_Use = true;
             s.IP_Filters = "10.0.0.*\r\n";
         },
         false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh TestFolders for each row, so no value from an earlier row stays in the hive.
        TestFolders folders;
        // Every stored record carries an AppVersion unless the row says otherwise.
        StoredValues stored = {{"AppVersion", RegistryValue::String("2.0")}};
        // The empty row drops AppVersion as well and stores only an unrelated value. The key then
        // exists but holds no setting, and the expected AppVersion is empty rather than the
        // default.
        if (test.stored.empty()) {
            stored.clear();
            StoreValues(RegistryHive::LocalMachine, {{"Unrelated", RegistryValue::Dword(1)}});
        }
        stored.insert(stored.end(), test.stored.begin(), test.stored.end());
        StoreValues(RegistryHive::LocalMachine, stored);

        TRegistrySettings expected = Defaults();
        // Rows without expect hold an empty std::function, and calling it would throw
        // std::bad_function_call.
        if (test.expect) {
            test.expect(expected);
        }
        TRegistrySettings settings;
        EXPECT_EQ(ReadRegistrySettings(RegistryHive::LocalMachine, settings), test.corrupted);
        EXPECT_EQ(settings, expected);
    }
}

// Every field is moved off its default except the password pair, which stays off and empty so that
// the empty-hash rule is used. The path holds quotes and a backslash to check that they read back
// unchanged.
TEST(WriteRegistrySettingsTest, WrittenRecordReadsBackInOrderAndType) {
    TestFolders folders;
    TRegistrySettings written = Defaults();
    written.AppVersion = "0.1";
    written.SecurityKey_Use = true;
    written.RSA_PublicKey = PublicKey48();
    written.Security_Level = 1;
    written.LogFile_Use = true;
    written.LogFile_UseKind = 1;
    written.RegName_LogFile_MaxSize = 7;
    written.LogFile_path = "/srv/log \"quoted\"\\x";
    written.LimitConnections_Use = true;
    written.LimitConnections_MaxCount = 12;
    written.TCPPortNumber = 6000;
    written.ResetConnections_kind = 1;
    written.HideTrayIcon_Use = true;
    written.IP_Filtering_Use = true;
    written.IP_Filters = "192.168.0.5\r\n192.168.*.*\r\n";
    ASSERT_EQ(WriteRegistrySettings(RegistryHive::CurrentUser, written), 0);

    TRegistrySettings read;
    EXPECT_FALSE(ReadRegistrySettings(RegistryHive::CurrentUser, read));
    // The written "0.1" is not stored, because the write always stores "2.0"; that is the only
    // field that differs from the given record.
    TRegistrySettings expected = written;
    expected.AppVersion = "2.0";
    EXPECT_EQ(read, expected);

    platform::RegistryOpenResult opened =
        RegistryKey::OpenForReading(RegistryHive::CurrentUser, kHostSettingsKeyPath);
    ASSERT_TRUE(opened.key);
    // A non-empty key is stored as REG_BINARY, the empty hash as an empty REG_SZ, and a true flag
    // as DWORD 1.
    EXPECT_EQ(opened.key->QueryValue("RSA_PublicKey").value->type, platform::REG_BINARY);
    const platform::RegistryQueryResult hash = opened.key->QueryValue("HashOfPassword");
    ASSERT_TRUE(hash.value);
    EXPECT_EQ(hash.value->type, platform::REG_SZ);
    EXPECT_EQ(hash.value->octets, "");
    EXPECT_EQ(opened.key->QueryValue("HideTrayIcon_Use").value->AsDword(), 1u);

    // The hive is read as text. Each quoted value name must appear after the one before it, which
    // checks record order; the quotes make a name match only a whole quoted name.
    std::ifstream hive(platform::HiveFilePath(RegistryHive::CurrentUser));
    std::stringstream text;
    text << hive.rdbuf();
    size_t previous = 0;
    for (const char* name :
         {"\"AppVersion\"", "\"SecurityKey_Use\"", "\"RSA_PublicKey\"", "\"Security_Level\"",
          "\"Password_Use\"", "\"HashOfPassword\"", "\"LogFile_Use\"", "\"LogFile_UseKind\"",
          "\"RegName_LogFile_MaxSize\"", "\"LogFile_path\"", "\"LimitConnections_Use\"",
          "\"LimitConnections_MaxCount\"", "\"TCPPortNumber\"", "\"ResetConnections_kind\"",
          "\"HideTrayIcon_Use\"", "\"IP_Filtering_Use\"", "\"IP_Filters\""}) {
        // find gives the first occurrence, and previous starts at 0, so even AppVersion must come
        // after the file's first byte.
        const size_t position = text.str().find(name);
        ASSERT_NE(position, std::string::npos) << name;
        EXPECT_GT(position, previous) << name;
        previous = position;
    }
}

// This overrides the QVN_REGISTRY_DIR set by TestFolders with a folder below a plain file.
// Creating the hive then fails with ENOTDIR whatever the rights, and the write returns that errno;
// the destructor unsets the variable again.
TEST(WriteRegistrySettingsTest, ReportsTheErrnoOfAFailedWrite) {
    TestFolders folders;
    // A hive folder below a plain file fails for root too.
    std::ofstream(folders.Path("plain-file")) << "x";
    setenv("QVN_REGISTRY_DIR", (folders.Path("plain-file") + "/hives").c_str(), 1);
    EXPECT_EQ(WriteRegistrySettings(RegistryHive::LocalMachine, Defaults()), ENOTDIR);
}

// With no INI file, RunAsService counts as true, so the Host without a switch and the tool both
// use LocalMachine. Once the file says false, only an exact "/service" as first argument takes the
// Host back to LocalMachine; "/service2" does not.
TEST(SettingsRootTest, ServiceSwitchOrRunAsServiceChoosesTheHive) {
    TestFolders folders;
    const char* plain[] = {"qvn_host"};
    const char* service[] = {"qvn_host", "/service"};
    const char* other[] = {"qvn_host", "/service2"};
    EXPECT_EQ(HostSettingsRoot(1, plain), RegistryHive::LocalMachine) << "no INI file";
    EXPECT_EQ(ToolSettingsRoot(), RegistryHive::LocalMachine);

    ASSERT_EQ(platform::WriteIniBool(HostIniPath(), kHostIniSection, kRunAsServiceKey, false), 0);
    EXPECT_EQ(HostSettingsRoot(1, plain), RegistryHive::CurrentUser);
    EXPECT_EQ(HostSettingsRoot(2, other), RegistryHive::CurrentUser);
    EXPECT_EQ(HostSettingsRoot(2, service), RegistryHive::LocalMachine);
    EXPECT_EQ(ToolSettingsRoot(), RegistryHive::CurrentUser);
}

}  // namespace
}  // namespace qvn::host
