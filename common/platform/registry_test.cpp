/*
 * Exercises RegistryKey over real hive files in a temporary folder that the fixture puts into
 * QVN_REGISTRY_DIR for each test. It covers missing files and keys, paths spelled in other cases,
 * snapshot reads, refused requests, unreadable hives, permission failures, writers killed
 * mid-write and two writers in separate helper processes. Failures come back as errno values in
 * the results.
 */
#include "common/platform/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

#include "common/platform/platform_test_support.h"

namespace qvn::platform {
namespace {

using testing::HelperProcess;
using testing::ScopedEnvironment;
using testing::TemporaryFolder;

constexpr std::string_view kHostKey = "\\Software\\Haldrenix\\Quorvane Control\\QVN-Host";

class RegistryTest : public ::testing::Test {
  protected:
    // Members are built in declaration order, so the folder exists before its path is put into
    // QVN_REGISTRY_DIR.
    TemporaryFolder folder_;
    ScopedEnvironment registry_folder_{"QVN_REGISTRY_DIR", folder_.path()};

    // A failed open is recorded as a test failure through EXPECT_EQ.
    static RegistryKey OpenWritable(std::string_view path) {
        RegistryOpenResult opened = RegistryKey::OpenForWriting(RegistryHive::CurrentUser, path);
        EXPECT_EQ(opened.error, 0);
        return std::move(*opened.key);
    }

    // Opens afresh on each call, so every read sees the file as it is then; a failed open or a
    // missing value gives nullopt.
    static std::optional<RegistryValue> Read(std::string_view path, std::string_view name) {
        RegistryOpenResult opened = RegistryKey::OpenForReading(RegistryHive::CurrentUser, path);
        return opened.key ? opened.key->QueryValue(name).value : std::nullopt;
    }
};

TEST_F(RegistryTest, OpeningForReadingFailsWhenTheFileOrKeyIsMissing) {
    // No hive file exists yet; after another key is written the file exists but the host key is
    // still absent, while "software" opens as a parent of a stored key.
    EXPECT_EQ(RegistryKey::OpenForReading(RegistryHive::CurrentUser, kHostKey).error, ENOENT);
    OpenWritable("Software\\Other");
    EXPECT_EQ(RegistryKey::OpenForReading(RegistryHive::CurrentUser, kHostKey).error, ENOENT);
    EXPECT_EQ(RegistryKey::OpenForReading(RegistryHive::CurrentUser, "software").error, 0);

    RegistryOpenResult other =
        RegistryKey::OpenForReading(RegistryHive::CurrentUser, "Software\\Other");
    ASSERT_TRUE(other.key);
    EXPECT_EQ(other.key->QueryValue("missing").error, ENOENT);
    // A key opened for reading refuses writes with EBADF, and after Close a query is refused the
    // same way.
    EXPECT_EQ(other.key->SetValue("x", RegistryValue::Dword(1)), EBADF);
    other.key->Close();
    EXPECT_EQ(other.key->QueryValue("missing").error, EBADF);
}

TEST_F(RegistryTest, AWriteChangesOneValueAndKeepsEveryOtherKeyAndValue) {
    RegistryKey host = OpenWritable(kHostKey);
    ASSERT_EQ(host.SetValue("AppVersion", RegistryValue::String("2.0")), 0);
    ASSERT_EQ(host.SetValue("TCPPortNumber", RegistryValue::Dword(5279)), 0);
    ASSERT_EQ(host.SetValue("RSA_PublicKey", RegistryValue::Binary("\x06\x28")), 0);
    RegistryKey other = OpenWritable("Software\\Other");
    ASSERT_EQ(other.SetValue("Kept", RegistryValue::String("yes")), 0);

    // Another open of the same key, spelled differently, changes one value and its type.
    RegistryKey again = OpenWritable("software\\haldrenix\\QUORVANE CONTROL\\qvn-host\\");
    ASSERT_EQ(again.SetValue("rsa_publickey", RegistryValue::String("")), 0);
    // The writer that changed the type sees the new type at once.
    EXPECT_EQ(again.QueryValue("RSA_PUBLICKEY").value->type, REG_SZ);

    EXPECT_EQ(Read(kHostKey, "AppVersion")->octets, "2.0");
    EXPECT_EQ(Read(kHostKey, "TCPPortNumber")->AsDword(), 5279u);
    std::optional<RegistryValue> key = Read(kHostKey, "RSA_PublicKey");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->type, REG_SZ);
    EXPECT_EQ(key->octets, "");
    EXPECT_EQ(Read("Software\\Other", "Kept")->octets, "yes");

    // The hive file gets mode 0600, and its path is the root's name with .reg inside the
    // configured folder.
    struct stat status {};
    ASSERT_EQ(stat(HiveFilePath(RegistryHive::CurrentUser).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(HiveFilePath(RegistryHive::LocalMachine), folder_.path() + "/HKEY_LOCAL_MACHINE.reg");
}

TEST_F(RegistryTest, AKeyOpenedForReadingIsASnapshot) {
    RegistryKey writer = OpenWritable(kHostKey);
    ASSERT_EQ(writer.SetValue("Level", RegistryValue::Dword(0)), 0);
    RegistryOpenResult reader = RegistryKey::OpenForReading(RegistryHive::CurrentUser, kHostKey);
    // The reader keeps the values from the moment it was opened; the later write shows only
    // through the writer.
    ASSERT_EQ(writer.SetValue("Level", RegistryValue::Dword(1)), 0);
    EXPECT_EQ(reader.key->QueryValue("Level").value->AsDword(), 0u);
    EXPECT_EQ(writer.QueryValue("Level").value->AsDword(), 1u);
}

TEST_F(RegistryTest, InvalidRequestsAreRefused) {
    RegistryKey writer = OpenWritable(kHostKey);
    // A dword must carry four octets, so two are refused, and a path with an empty component is
    // refused at open time.
    EXPECT_EQ(writer.SetValue("Port", RegistryValue{REG_DWORD, "\x01\x02"}), EINVAL);
    EXPECT_EQ(RegistryKey::OpenForWriting(RegistryHive::CurrentUser, "a\\\\b").error, EINVAL);
}

TEST_F(RegistryTest, AHiveThatCannotBeReadIsNeverOverwritten) {
    std::string hive = HiveFilePath(RegistryHive::CurrentUser);
    ASSERT_EQ(mkdir(hive.c_str(), 0700), 0);  // a folder where the file should be
    // A hive that cannot be read as a file makes the writable open fail instead of writing a new
    // file in its place.
    EXPECT_EQ(RegistryKey::OpenForWriting(RegistryHive::CurrentUser, kHostKey).error, EISDIR);
}

TEST_F(RegistryTest, AWriteWithoutTheRightFailsWithItsErrno) {
    std::string file = folder_.path() + "/plain-file";
    std::ofstream(file) << "x";
    {
        ScopedEnvironment under_a_file("QVN_REGISTRY_DIR", file + "/hives");
        // A folder below a regular file cannot exist, so the open fails with ENOTDIR.
        EXPECT_EQ(RegistryKey::OpenForWriting(RegistryHive::CurrentUser, kHostKey).error, ENOTDIR);
    }
    if (geteuid() != 0) {
        GTEST_SKIP() << "dropping to the user nobody needs root";
    }
    // The hive folder belongs to root and is closed to others.
    ASSERT_EQ(chmod(folder_.path().c_str(), 0755), 0);
    // The helper's exit status carries the errno of its failed write.
    HelperProcess writer({"--as-nobody", "set-values", std::string(kHostKey), "Value", "1"});
    ASSERT_TRUE(writer.started());
    EXPECT_EQ(writer.Wait(), EACCES);
}

TEST_F(RegistryTest, AWriterKilledMidWriteLeavesTheOldOrTheNewFile) {
    const std::string text_a(256 * 1024, 'A');
    const std::string text_b(256 * 1024, 'B');
    for (int delay_ms : {20, 45, 70, 110}) {
        SCOPED_TRACE(delay_ms);
        // The helper keeps rewriting Big; killing it after different delays hits different points
        // of a write, and each read afterwards must find one whole text, never a mix or no value.
        HelperProcess writer({"rewrite-forever", std::string(kHostKey), "Big"});
        ASSERT_TRUE(writer.started());
        // Waits until the first write has landed, so the kill cannot come before any value exists.
        while (!Read(kHostKey, "Big")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        writer.Kill();
        std::optional<RegistryValue> big = Read(kHostKey, "Big");
        ASSERT_TRUE(big);
        EXPECT_TRUE(big->octets == text_a || big->octets == text_b);
    }
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNoValue) {
    constexpr int kCount = 40;
    HelperProcess first({"set-values", std::string(kHostKey), "First", std::to_string(kCount)});
    HelperProcess second({"set-values", std::string(kHostKey), "Second", std::to_string(kCount)});
    ASSERT_EQ(first.Wait(), 0);
    ASSERT_EQ(second.Wait(), 0);
    // All 80 values must be present, so neither process may write the file back without the
    // other's values.
    for (int index = 0; index < kCount; ++index) {
        for (const char* prefix : {"First", "Second"}) {
            std::optional<RegistryValue> value = Read(kHostKey, prefix + std::to_string(index));
            ASSERT_TRUE(value) << prefix << index;
            EXPECT_EQ(value->AsDword(), static_cast<uint32_t>(index));
        }
    }
}

}  // namespace
}  // namespace qvn::platform
