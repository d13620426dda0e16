/*
 * Tests folder resolution. Configured data and runtime folders are created together with their
 * parents, and the program folder is chosen when it is writable. A relative XDG_CONFIG_HOME is
 * ignored. CheckSharedFolder accepts or refuses folders by mode, owner and type. Each
 * ScopedEnvironment restores its variable when it leaves scope, so the nested scopes layer their
 * values.
 */
#include "common/platform/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "common/platform/platform_test_support.h"
#include "common/platform/program_folder.h"

namespace qvn::platform {
namespace {

using testing::ScopedEnvironment;
using testing::TemporaryFolder;

TEST(FoldersTest, ConfiguredFoldersAreCreatedOnDemand) {
    TemporaryFolder folder;
    ScopedEnvironment data("QVN_DATA_DIR", folder.path() + "/data/nested");
    ScopedEnvironment runtime("QVN_RUNTIME_DIR", folder.path() + "/run");
    FolderResult data_folder = DataFolder();
    FolderResult runtime_folder = RuntimeFolder();
    EXPECT_EQ(data_folder.error, 0);
    EXPECT_EQ(data_folder.path, folder.path() + "/data/nested");
    EXPECT_EQ(runtime_folder.error, 0);
    EXPECT_EQ(runtime_folder.path, folder.path() + "/run");
    struct stat status {};
    EXPECT_EQ(stat(data_folder.path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));

    // With a regular file in the path, creating a folder beneath it fails, and mkdir reports
    // ENOTDIR.
    std::ofstream(folder.path() + "/file") << "x";
    ScopedEnvironment under_a_file("QVN_DATA_DIR", folder.path() + "/file/data");
    EXPECT_EQ(DataFolder().error, ENOTDIR);
}

TEST(FoldersTest, TheProgramFolderHoldsTheDataWhenItIsWritable) {
    // The variable is removed without being restored, so tests that run later see it unset.
    unsetenv("QVN_DATA_DIR");
    ASSERT_EQ(access(ProgramFolder().c_str(), W_OK), 0);
    EXPECT_EQ(DataFolder().path, ProgramFolder());
}

TEST(FoldersTest, AConfigurationFolderMustBeAnAbsolutePath) {
    ScopedEnvironment home("HOME", "/home/someone");
    {
        ScopedEnvironment relative("XDG_CONFIG_HOME", "relative/config");
        EXPECT_EQ(UserConfigFolder(), "/home/someone/.config");
    }
    ScopedEnvironment absolute("XDG_CONFIG_HOME", "/elsewhere");
    EXPECT_EQ(UserConfigFolder(), "/elsewhere");
}

TEST(FoldersTest, ASharedFolderIsUsedOnlyWhenOthersCannotTamperWithIt) {
    TemporaryFolder folder;
    struct Case {
        const char* name;
        mode_t mode;
        bool owned_by_nobody;
        int error;
    };
    const Case cases[] = {
        {"sticky", 01777, false, 0},
        {"private", 0700, false, 0},
        {"open without sticky bit", 0777, false, EPERM},
        {"group-writable", 0770, false, EPERM},
        {"of another user", 01777, true, EPERM},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::string path = folder.path() + "/" + test.name;
        // The folder is made with 0700 and then given its mode by chmod, because mkdir's mode is
        // reduced by the umask and could not yield 0777 or 01777.
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        ASSERT_EQ(chmod(path.c_str(), test.mode), 0);
        // The case is skipped when it cannot be set up: without root, or when chown fails.
        if (test.owned_by_nobody && (geteuid() != 0 || chown(path.c_str(), 65534, 65534) != 0)) {
            continue;  // only root can give a folder away
        }
        EXPECT_EQ(CheckSharedFolder(path), test.error);
    }
    std::ofstream(folder.path() + "/file") << "x";
    EXPECT_EQ(CheckSharedFolder(folder.path() + "/file"), ENOTDIR);
}

}  // namespace
}  // namespace qvn::platform
