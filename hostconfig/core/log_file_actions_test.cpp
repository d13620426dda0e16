/*
 * Runs FindLogFile and ClearLogFile on the test folders. The cases are a folder that does not
 * exist, a folder without the log file, an existing file, a file cleared to zero bytes, and a
 * named pipe in the file's place that makes ClearLogFile report an I/O error.
 */
#include "hostconfig/core/log_file_actions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "host/settings/test_folders.h"

namespace qvn::hostconfig {
namespace {

TEST(LogFileActionsTest, ShowsOnlyAnExistingLogFile) {
    host::TestFolders folders;
    const std::string folder = folders.Path("data");
    EXPECT_EQ(FindLogFile(folders.Path("missing")).message, "Specified folder does not exist");
    EXPECT_EQ(FindLogFile(folder).message, "Logfile in specified folder is not found");
    std::ofstream(folder + "/qvn-host.log") << "line\r\n";
    const LogFileLookup found = FindLogFile(folder);
    EXPECT_EQ(found.message, "");
    EXPECT_EQ(found.path, folder + "/qvn-host.log");
}

TEST(LogFileActionsTest, ClearsCreatesOrReportsTheError) {
    host::TestFolders folders;
    const std::string folder = folders.Path("data");
    std::ofstream(folder + "/qvn-host.log") << "old lines\r\n";
    EXPECT_EQ(ClearLogFile(folder), "Logfile was successfully cleared");
    EXPECT_EQ(std::filesystem::file_size(folder + "/qvn-host.log"), 0u);
    EXPECT_EQ(ClearLogFile(folders.Path("missing")), "Specified folder does not exist");

    std::filesystem::remove(folder + "/qvn-host.log");
    ASSERT_EQ(mkfifo((folder + "/qvn-host.log").c_str(), 0600), 0);
    // A pipe with no reader makes the non-blocking open fail. Checking rfind at position 0 tests
    // only the message's prefix, so any errno number passes.
    EXPECT_EQ(ClearLogFile(folder).rfind("I/O error has occurred with code ", 0), 0u);
}

}  // namespace
}  // namespace qvn::hostconfig
