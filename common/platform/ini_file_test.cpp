/*
 * Tests the INI readers and writers on real files in a temporary folder. It covers single-value
 * writes that keep the other lines and match sections and keys whatever their case, fallbacks for
 * missing or unparsable values, and whole-file replacement read back through IniSnapshot. It also
 * covers the lines a snapshot reports as skipped, errno results for paths that cannot be written,
 * and two helper processes writing one file at once. Files are prepared with std::ofstream and
 * read back raw through FileText, so the written layout can be checked as well as the values.
 */
#include "common/platform/ini_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "common/platform/platform_test_support.h"

namespace qvn::platform {
namespace {

using testing::HelperProcess;
using testing::TemporaryFolder;

// Gives the file's raw text, so tests can check things the readers hide, such as the spacing the
// writer puts around "=".
std::string FileText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(IniFileTest, AWriteChangesOneValueAndKeepsTheRest) {
    TemporaryFolder folder;
    std::string path = folder.path() + "/qvn-admin.ini";
    std::ofstream(path) << "; kept comment\n[Main]\nWidth=640\nName=first\n[Other]\nKey=value\n";

    // "MAIN" and "name" differ in case from "[Main]" and "Name=first", so this write must replace
    // that line rather than add a second Name.
    ASSERT_EQ(WriteIniString(path, "MAIN", "name", "second"), 0);
    // The file has no [Settings] section, so this write has to add one.
    ASSERT_EQ(WriteIniBool(path, "Settings", "RunAsService", false), 0);
    ASSERT_EQ(WriteIniInteger(path, "Main", "Height", -480), 0);

    EXPECT_EQ(ReadIniString(path, "main", "NAME", "none"), "second");
    EXPECT_EQ(ReadIniInteger(path, "Main", "Width", 0), 640);
    EXPECT_EQ(ReadIniInteger(path, "Main", "Height", 0), -480);
    EXPECT_EQ(ReadIniString(path, "Other", "Key", "none"), "value");
    EXPECT_FALSE(ReadIniBool(path, "settings", "runasservice", true));
    std::string text = FileText(path);
    // The writer's own lines read "Key = value", while the lines written by hand above have no
    // spaces.
    EXPECT_NE(text.find("RunAsService = 0"), std::string::npos) << text;
    EXPECT_NE(text.find("; kept comment"), std::string::npos) << text;
}

TEST(IniFileTest, MissingOrUnreadableValuesGiveTheFallback) {
    TemporaryFolder folder;
    std::string path = folder.path() + "/qvn-host.ini";
    EXPECT_TRUE(ReadIniBool(path, "Settings", "RunAsService", true));
    EXPECT_EQ(ReadIniString(path, "Settings", "Missing", "fallback"), "fallback");

    // "maybe" is no boolean word and "12ab" is not wholly a number, so they give the fallback
    // whichever fallback is passed; "0x10" reads as hexadecimal 16.
    std::ofstream(path) << "[Settings]\nRunAsService=maybe\nPort=12ab\nHex=0x10\nOn=1\n";
    EXPECT_TRUE(ReadIniBool(path, "Settings", "RunAsService", true));
    EXPECT_FALSE(ReadIniBool(path, "Settings", "RunAsService", false));
    EXPECT_TRUE(ReadIniBool(path, "Settings", "On", false));
    EXPECT_EQ(ReadIniInteger(path, "Settings", "Port", 7), 7);
    EXPECT_EQ(ReadIniInteger(path, "Settings", "Hex", 7), 16);
    EXPECT_EQ(ReadIniInteger(path, "Nowhere", "Port", 7), 7);
}

TEST(IniFileTest, AWholeFileIsReplacedInOrderAndReadBackAtOnce) {
    TemporaryFolder folder;
    std::string path = folder.path() + "/book.ini";
    std::ofstream(path) << "[Old]\nKey=gone\n";

    // The sections and keys are out of alphabetical order and "First" has no values, so the order
    // of the text shows the given order is kept and an empty section is still written.
    ASSERT_EQ(ReplaceIniFile(path, {{"Second", {{"B", "2"}, {"A", "1"}}}, {"First", {}}}), 0);

    const std::string text = FileText(path);
    EXPECT_LT(text.find("[Second]"), text.find("[First]")) << text;
    EXPECT_LT(text.find("B = 2"), text.find("A = 1")) << text;
    IniSnapshot snapshot = IniSnapshot::Read(path);
    EXPECT_EQ(snapshot.error(), 0);
    // The [Old] section must be gone: the file is replaced, not merged.
    EXPECT_FALSE(snapshot.HasSection("Old"));
    EXPECT_TRUE(snapshot.HasSection("first"));
    EXPECT_EQ(snapshot.Value("SECOND", "a"), "1");
    EXPECT_EQ(snapshot.Value("Second", "C"), std::nullopt);
    EXPECT_FALSE(IniSnapshot::Read(folder.path() + "/missing.ini").HasSection("Second"));
    EXPECT_NE(ReplaceIniFile(folder.path() + "/no/such/folder.ini", {}), 0);
}

TEST(IniFileTest, ASnapshotNamesTheLinesItSkipped) {
    using namespace std::string_literals;
    TemporaryFolder folder;
    const std::string path = folder.path() + "/damaged.ini";
    // Every case keeps A/Key readable as "1". The first has a UTF-8 byte order mark, CRLF endings,
    // a blank line, ";" and "#" comments, spaces around the key and an empty value, and none of
    // these counts as skipped. The "s" suffix keeps the NUL inside the std::string.
    const struct {
        const char* name;
        std::string content;
        std::vector<int> skipped;
    } cases[] = {
        {"whole file", "\xEF\xBB\xBF; note\r\n\r\n[A]\r\n  Key = 1\r\n# other\r\nEmpty=\r\n", {}},
        {"section without ]", "[A]\nKey=1\n[Broken\nOther=2\n", {3}},
        {"line without = and line without key", "[A]\nnonsense\n=value\nKey=1\n", {2, 3}},
        {"NUL octet ends the text", "[A]\nKey=1\nOth\0er=2\nLast=3\n"s, {3}},
    };
    for (const auto& test : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << test.content;
        const IniSnapshot snapshot = IniSnapshot::Read(path);
        const IniDamage damage = snapshot.Damage();
        EXPECT_EQ(damage.skipped_lines, test.skipped) << test.name;
        EXPECT_EQ(damage.Any(), !test.skipped.empty()) << test.name;
        EXPECT_EQ(snapshot.Value("A", "Key"), "1") << test.name;
    }
    // The file still holds the NUL case, so "Last" after the NUL octet is never read.
    EXPECT_EQ(IniSnapshot::Read(path).Value("A", "Last"), std::nullopt);

    std::ofstream(path, std::ios::trunc) << "[B]\n[A]\n[C]\n";
    EXPECT_EQ(IniSnapshot::Read(path).SectionNames(), (std::vector<std::string>{"B", "A", "C"}));
    // Reading the folder itself fails, and that failure is reported as damage rather than as a
    // missing file.
    EXPECT_EQ(IniSnapshot::Read(folder.path()).Damage().read_error, EISDIR);
    EXPECT_FALSE(IniSnapshot::Read(folder.path() + "/missing.ini").Damage().Any());
}

TEST(IniFileTest, AWriteIntoAMissingFolderFailsWithItsErrno) {
    TemporaryFolder folder;
    EXPECT_EQ(
        WriteIniBool(folder.path() + "/missing/qvn-host.ini", "Settings", "RunAsService", true),
        ENOENT);
}

// Each helper makes 40 separate writes under its own key prefix. All 80 keys survive only if every
// write re-reads the file under the lock before replacing it.
TEST(IniFileTest, TwoWritingProcessesKeepEachOthersValues) {
    TemporaryFolder folder;
    std::string path = folder.path() + "/qvn-addressBook.ini";
    constexpr int kCount = 40;
    HelperProcess first({"ini-set-values", path, "Hosts", "First", std::to_string(kCount)});
    HelperProcess second({"ini-set-values", path, "Hosts", "Second", std::to_string(kCount)});
    ASSERT_EQ(first.Wait(), 0);
    ASSERT_EQ(second.Wait(), 0);
    for (int index = 0; index < kCount; ++index) {
        // The fallback of -1 tells a lost key apart from the value 0 stored for index 0.
        EXPECT_EQ(ReadIniInteger(path, "Hosts", "First" + std::to_string(index), -1), index);
        EXPECT_EQ(ReadIniInteger(path, "Hosts", "Second" + std::to_string(index), -1), index);
    }
}

}  // namespace
}  // namespace qvn::platform
