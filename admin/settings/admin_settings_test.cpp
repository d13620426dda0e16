/*
 * Tests the settings file in a temporary folder, with QVN_CRYPTO_LIBRARY pointed at the built
 * crypto library. A table of file contents is checked against the start-up values and damage they
 * give. Written values are read back, and a digest is written while the library is missing.
 */
#include "admin/settings/admin_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/crypto_lib/crypto_lib.h"
#include "common/platform/platform_test_support.h"

namespace qvn::admin {
namespace {

using platform::testing::ScopedEnvironment;
using platform::testing::TemporaryFolder;

class AdminSettingsTest : public ::testing::Test {
  protected:
    std::string WriteFile(const std::string& text) {
        // The temporary stream writes and closes within the statement, so the file is complete
        // before it is read.
        std::ofstream(path_) << text;
        return path_;
    }

    ScopedEnvironment library_{"QVN_CRYPTO_LIBRARY", QVN_BIN_DIR "/libqvn_crypto.so"};
    TemporaryFolder folder_;
    // Declared after folder_, so folder_ is constructed before the path uses it.
    std::string path_ = AdminIniPath(folder_.path());
};

TEST_F(AdminSettingsTest, StartupValuesFollowTheFile) {
    const std::string digest_text = MasterKeyHashText(crypto_lib::MD5OfText("Master-8"));
    // 16 octets are 128 bits, which take 22 six-bit characters.
    ASSERT_EQ(digest_text.size(), 22u);
    const struct {
        const char* name;
        std::string content;  // empty: no file
        bool first_run;
        bool flag;
        bool hash;
        int kind;
        std::vector<std::string> unusable;
        std::vector<int> skipped;
    } cases[] = {
        {"no file", "", true, false, false, 0, {}, {}},
        {"no Master Key section",
         "[Settings]\nCloseConnectionKind=1\n",
         true,
         false,
         false,
         1,
         {},
         {}},
        {"flag and digest",
         "[Master Key]\nMasterKey_Flag=1\nHashOfMasterKey=" + digest_text +
             "\n[Settings]\nCloseConnectionKind=7\n",
         false,
         true,
         true,
         7,
         {},
         {}},
        {"digest too short drops the flag",
         "[Master Key]\nMasterKey_Flag=1\nHashOfMasterKey=abc\n",
         false,
         false,
         false,
         0,
         {"Master Key/HashOfMasterKey"},
         {}},
        {"empty section",
         "[Master Key]\n[Settings]\nCloseConnectionKind=text\n",
         false,
         false,
         false,
         0,
         {"Settings/CloseConnectionKind"},
         {}},
        {"flag that is no boolean, a skipped line",
         "[Master Key]\nMasterKey_Flag=maybe\nHashOfMasterKey=" + digest_text + "\nnonsense\n",
         false,
         false,
         true,
         0,
         {"Master Key/MasterKey_Flag"},
         {4}},
        {"a broken section line hides the section",
         "[Master Key\nMasterKey_Flag=1\n",
         true,
         false,
         false,
         0,
         {},
         {1}},
    };
    for (const auto& test : cases) {
        // Every case starts without a file, and a failed removal is ignored.
        std::remove(path_.c_str());
        if (!test.content.empty()) {
            WriteFile(test.content);
        }
        const AdminStartupValues values = ReadAdminSettings(path_);
        EXPECT_EQ(values.FirstRun, test.first_run) << test.name;
        // A flag that is no boolean reads false but keeps the digest, while a short digest drops
        // both.
        EXPECT_EQ(values.MasterKeyFlag, test.flag) << test.name;
        EXPECT_EQ(values.MasterKeyHash.size(), test.hash ? 16u : 0u) << test.name;
        EXPECT_EQ(values.CloseConnectionKind, test.kind) << test.name;
        EXPECT_EQ(values.damage.unusable_values, test.unusable) << test.name;
        EXPECT_EQ(values.damage.skipped_lines, test.skipped) << test.name;
    }
}

TEST_F(AdminSettingsTest, WrittenValuesReadBackAndEndTheFirstRun) {
    // The MD5 of the empty text, a 16-octet digest.
    const OctetString digest = crypto_lib::MD5OfText("");
    ASSERT_EQ(WriteMasterKeySettings(path_, false, digest), 0);
    ASSERT_EQ(WriteCloseConnectionKind(path_, 3), 0);
    AdminStartupValues values = ReadAdminSettings(path_);
    // Nothing has written the zoom yet.
    EXPECT_FALSE(values.OverviewZoom);
    ASSERT_EQ(WriteOverviewZoom(path_, 320), 0);
    values = ReadAdminSettings(path_);
    EXPECT_EQ(values.OverviewZoom, 320);
    // Writing the Master Key section ends the first run.
    EXPECT_FALSE(values.FirstRun);
    EXPECT_FALSE(values.MasterKeyFlag);
    EXPECT_EQ(values.MasterKeyHash, digest);
    EXPECT_EQ(values.CloseConnectionKind, 3);

    // nullopt rewrites only the flag, and the digest stays.
    ASSERT_EQ(WriteMasterKeySettings(path_, true, std::nullopt), 0);
    values = ReadAdminSettings(path_);
    EXPECT_TRUE(values.MasterKeyFlag);
    EXPECT_EQ(values.MasterKeyHash, digest);
}

TEST_F(AdminSettingsTest, WithoutTheCryptoLibraryTheDigestIsWrittenEmpty) {
    // This points at a library file that does not exist, so the radix-64 conversion is
    // unavailable.
    ScopedEnvironment missing("QVN_CRYPTO_LIBRARY", folder_.path() + "/missing.so");
    ASSERT_EQ(WriteMasterKeySettings(path_, true, OctetString(16, 'x')), 0);
    std::ifstream file(path_);
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    // The key is written with an empty value, and " = " is how the INI writer spaces it.
    EXPECT_NE(text.find("HashOfMasterKey = \n"), std::string::npos) << text;
    const AdminStartupValues values = ReadAdminSettings(path_);
    EXPECT_FALSE(values.MasterKeyFlag);
    // The empty digest drops the flag but counts as no damage.
    EXPECT_FALSE(values.damage.Any());
}

}  // namespace
}  // namespace qvn::admin
