/*
 * Pins the hive text format through ParseHive and SerializeHive: the exact bytes written for each
 * value type, lossless round trips of every octet, which malformed lines are dropped and reported,
 * what editor-written files are accepted, and how NormalizeKeyPath cleans or refuses paths. Each
 * test builds its document or text in memory and touches no file.
 */
#include "common/platform/registry_format.h"

#include <gtest/gtest.h>

namespace qvn::platform {
namespace {

constexpr std::string_view kRoot = "HKEY_LOCAL_MACHINE";

TEST(RegistryFormatTest, WritesTheExactFileLayoutAndReadsItBack) {
    HiveDocument hive;
    HiveKey& host = hive.FindOrAddKey("Software\\Haldrenix\\Quorvane Control\\QVN-Host");
    host.SetValue("AppVersion", RegistryValue::String("2.0"));
    host.SetValue("SecurityKey_Use", RegistryValue::Dword(1));
    // Dwords are written as eight lowercase hex digits, so 0xABCDEF01 becomes abcdef01 and 1
    // becomes 00000001.
    host.SetValue("TCPPortNumber", RegistryValue::Dword(0xABCDEF01));
    host.SetValue("RSA_PublicKey", RegistryValue::Binary(std::string("\x06\x28\x01\xff", 4)));
    // An empty binary keeps its type and is written as hex: with nothing after the colon.
    host.SetValue("HashOfPassword", RegistryValue::Binary(""));
    // Line breaks inside a string are written as the escapes \r and \n, so the value stays on one
    // line.
    host.SetValue("IP_Filters", RegistryValue::String("192.168.0.5\r\n192.168.*.*\r\n"));
    // The empty name is written as @, and backslashes and quotes in the text each get a backslash
    // before them.
    host.SetValue("", RegistryValue::String("a\\b \"q\""));
    hive.FindOrAddKey("Software\\Other");

    const std::string expected =
        "REGEDIT4\n"
        "\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Haldrenix\\Quorvane Control\\QVN-Host]\n"
        "\"AppVersion\"=\"2.0\"\n"
        "\"SecurityKey_Use\"=dword:00000001\n"
        "\"TCPPortNumber\"=dword:abcdef01\n"
        "\"RSA_PublicKey\"=hex:06,28,01,ff\n"
        "\"HashOfPassword\"=hex:\n"
        "\"IP_Filters\"=\"192.168.0.5\\r\\n192.168.*.*\\r\\n\"\n"
        "@=\"a\\\\b \\\"q\\\"\"\n"
        "\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Other]\n"
        "\n";
    std::string text = SerializeHive(hive, kRoot);
    EXPECT_EQ(text, expected);
    // Reading the written text and writing it again must give the same bytes.
    EXPECT_EQ(SerializeHive(ParseHive(text, kRoot), kRoot), expected);
}

TEST(RegistryFormatTest, EveryOctetSurvivesARoundTripInTextsNamesAndBinaries) {
    std::string all_octets;
    // All 256 octet values, the zero octet and line breaks included, in one string that serves as
    // a name, a text and a binary.
    for (int octet = 0; octet < 256; ++octet) {
        all_octets.push_back(static_cast<char>(octet));
    }
    HiveDocument hive;
    HiveKey& key = hive.FindOrAddKey("Keys");
    key.SetValue(all_octets, RegistryValue::String(all_octets));
    key.SetValue("binary", RegistryValue::Binary(all_octets));
    // A type number without a named constructor must also come back with its type and octets.
    key.SetValue("odd type", RegistryValue{7, "a\0b"});

    HiveDocument read = ParseHive(SerializeHive(hive, kRoot), kRoot);
    const HiveKey* read_key = read.FindKey("Keys");
    ASSERT_NE(read_key, nullptr);
    // Values are compared position by position, so the parser must keep them in the order they
    // were written.
    ASSERT_EQ(read_key->values.size(), 3u);
    for (std::size_t at = 0; at < 3; ++at) {
        EXPECT_EQ(read_key->values[at].name, key.values[at].name);
        EXPECT_EQ(read_key->values[at].value.type, key.values[at].value.type);
        EXPECT_EQ(read_key->values[at].value.octets, key.values[at].value.octets);
    }
}

TEST(RegistryFormatTest, DamagedLinesAreSkippedAndTheirNeighboursKept) {
    // Each entry breaks one rule: too many, no or non-hex dword digits, a one-digit or empty hex
    // byte, an unterminated or badly escaped string, text after the closing quote, a missing = or
    // value, an unquoted name, an unreadable or unclosed hex type, an unknown type word, an
    // unterminated name, a bare @ and a section path with an empty component.
    const std::string_view damaged_lines[] = {
        "\"x\"=dword:123456789",
        "\"x\"=dword:",
        "\"x\"=dword:12g4",
        "\"x\"=hex:1,02",
        "\"x\"=hex:0g",
        "\"x\"=hex:01,,02",
        "\"x\"=\"unterminated",
        "\"x\"=\"bad \\q escape\"",
        "\"x\"=\"a\"junk",
        "\"x\"",
        "\"x\"=",
        "x=1",
        "\"x\"=hex(zz):00",
        "\"x\"=hex(7:00",
        "\"x\"=str:1",
        "\"x\\",
        "@",
        "[HKEY_LOCAL_MACHINE\\a\\\\b]",
    };
    for (std::string_view damaged : damaged_lines) {
        SCOPED_TRACE(damaged);
        std::string text = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\K]\n\"before\"=dword:00000001\n";
        text.append(damaged).append("\n\"after\"=\"2\"\n");
        HiveDocument hive = ParseHive(text, kRoot);
        const HiveKey* key = hive.FindKey("K");
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->FindValue("x"), nullptr);
        ASSERT_NE(key->FindValue("before"), nullptr);
        EXPECT_EQ(key->FindValue("before")->value.AsDword(), 1u);
        // A damaged section line drops the values under it; any other line only itself.
        bool section = damaged.front() == '[';
        EXPECT_EQ(key->FindValue("after") == nullptr, section);
        // Each skipped line is listed by its number, with the text before "=".
        ASSERT_EQ(hive.damaged_lines.size(), section ? 2u : 1u);
        EXPECT_EQ(hive.damaged_lines[0].number, 5u);
        // The recorded name is the text before the first =; for a line without one, find gives
        // npos and substr keeps the whole line.
        EXPECT_EQ(hive.damaged_lines[0].name, damaged.substr(0, damaged.find('=')));
    }
}

TEST(RegistryFormatTest, ReadsWhatEditorsWriteAndIgnoresOtherRoots) {
    // CRLF line ends, a comment, a value before any section, a section of another root, the root
    // spelled in lower case, a hex value continued on the next line after a trailing backslash,
    // and one key given twice in different spellings.
    const std::string text =
        "REGEDIT4\r\n"
        "; a comment\r\n"
        "\"orphan\"=\"before any key\"\r\n"
        "[HKEY_CURRENT_USER\\Software\\K]\r\n"
        "\"other root\"=dword:00000001\r\n"
        "[hkey_local_machine\\SOFTWARE\\k]\r\n"
        "\"Wrapped\"=hex:0A,0b,\\\r\n"
        "  0C\r\n"
        "\"Number\"=dword:FF\r\n"
        "\"number\"=dword:2A\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\K]\r\n"
        "\"Later\"=\"merged\"\r\n";
    HiveDocument hive = ParseHive(text, kRoot);
    // Both local-machine sections match case-insensitively and merge into one key; the other root
    // adds nothing.
    ASSERT_EQ(hive.keys.size(), 1u);
    const HiveKey* key = hive.FindKey("software\\K");
    ASSERT_NE(key, nullptr);
    // Wrapped, Number (Number and number collapse into one) and Later from the second section.
    ASSERT_EQ(key->values.size(), 3u);
    EXPECT_EQ(key->FindValue("WRAPPED")->value.octets, "\x0a\x0b\x0c");
    EXPECT_EQ(key->FindValue("Number")->value.AsDword(), 0x2Au);  // the later line wins
    EXPECT_EQ(key->values[1].name, "Number");                     // with the first spelling
    EXPECT_EQ(key->FindValue("later")->value.octets, "merged");
    EXPECT_TRUE(hive.damaged_lines.empty());
    // A parent of a stored key exists, but a prefix that is not a whole component or a child never
    // stored does not.
    EXPECT_TRUE(hive.KeyExists("SOFTWARE"));
    EXPECT_FALSE(hive.KeyExists("Soft"));
    EXPECT_FALSE(hive.KeyExists("Software\\K\\Sub"));
}

TEST(RegistryFormatTest, KeyPathsAreNormalisedOrRefused) {
    struct Case {
        std::string_view path;
        bool accepted;
        std::string_view normalized;
    };
    // Leading and trailing backslashes are dropped and an empty path is accepted; a doubled
    // backslash or a newline refuses the path, and the output is checked only when accepted.
    const Case cases[] = {
        {"\\Software\\Haldrenix\\", true, "Software\\Haldrenix"},
        {"Software", true, "Software"},
        {"", true, ""},
        {"Software\\\\Haldrenix", false, ""},
        {"Soft\nware", false, ""},
    };
    for (const Case& test : cases) {
        std::string normalized;
        EXPECT_EQ(NormalizeKeyPath(test.path, normalized), test.accepted) << test.path;
        if (test.accepted) {
            EXPECT_EQ(normalized, test.normalized);
        }
    }
}

}  // namespace
}  // namespace qvn::platform
