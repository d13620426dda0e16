/*
 * Tests the snapshot text and the snapshot writer, each writer test inside a TestFolders scope.
 * The text test pins the exact header, the blank line holding one space, the reverse order and the
 * empty-list line. The writer tests plant a symbolic link, another user's file, a pipe and another
 * user's held lock under the snapshot's names. They check that the linked file stays untouched,
 * that the mode comes out 0644 and that the writer returns within five seconds.
 */
#include "host/messages/connections_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>

#include "common/platform/unique_descriptor.h"
#include "host/settings/test_folders.h"

namespace qvn::host {
namespace {

// Reads the whole file as raw bytes so that CR LF pairs survive for comparison.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

TEST(ConnectionsLogTextTest, ListsTheLastConnectionFirst) {
    const LocalTimeStamp stamp{"2024-01-02", "03:04:05"};
    EXPECT_EQ(ConnectionsLogText({{"10.0.0.1", false}, {"10.0.0.2", true}}, stamp),
              "Information from 2024-01-02 (03:04:05):\r\n"
              " \r\n"
              "10.0.0.2: Screen view/control\r\n"
              "10.0.0.1: Connected\r\n");
    EXPECT_EQ(ConnectionsLogText({}, stamp),
              "Information from 2024-01-02 (03:04:05):\r\n \r\nNo connections\r\n");
}

TEST(WriteConnectionsLogTest, ReplacesTheFileInTheRuntimeFolderWithoutFollowingLinks) {
    TestFolders folders;
    // ConnectionsLogPath must resolve under the fixture's "runtime" folder, or the checks below
    // would look at a file the writer never touches.
    const std::string path = folders.Path("runtime") + "/QVN_HostConnections.log";
    EXPECT_EQ(ConnectionsLogPath(), path);

    // A link planted under the snapshot's name must not redirect the write.
    std::ofstream(folders.Path("victim")) << "keep";
    // The link points at a file holding "keep"; after the write that file must still read "keep",
    // and the snapshot path must be a plain file with the new text.
    std::filesystem::create_symlink(folders.Path("victim"), path);
    ASSERT_TRUE(WriteConnectionsLog({{"10.0.0.1", true}}));
    EXPECT_EQ(ReadFile(folders.Path("victim")), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_NE(ReadFile(path).find("10.0.0.1: Screen view/control\r\n"), std::string::npos);

    ASSERT_TRUE(WriteConnectionsLog({}));
    const std::string text = ReadFile(path);
    // 16 is the length of "No connections" plus CR LF, the last line of an empty-list snapshot.
    EXPECT_EQ(text.substr(text.size() - 16), "No connections\r\n");
}

TEST(WriteConnectionsLogTest, TakesNoModeFromAFilePlantedUnderItsName) {
    TestFolders folders;
    const std::string path = folders.Path("runtime") + "/QVN_HostConnections.log";
    const std::string victim = folders.Path("victim");
    std::ofstream(victim) << "keep";
    std::filesystem::permissions(victim, std::filesystem::perms::all);
    std::ofstream(path) << "planted";
    std::filesystem::permissions(path, std::filesystem::perms::all);
    // chown must succeed for the planted file to belong to another user; without the right to
    // change owners the test stops here.
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);  // another user's file
    ASSERT_TRUE(WriteConnectionsLog({}));
    // The planted file had every permission bit set, yet the snapshot written in its place has
    // 0644.
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0644));

    std::filesystem::remove(path);
    std::filesystem::create_symlink(victim, path);
    ASSERT_TRUE(WriteConnectionsLog({}));
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0644));

    // The Host's own snapshot keeps the mode it was given.
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    ASSERT_TRUE(WriteConnectionsLog({}));
    // Unlike the planted cases, a snapshot the Host already wrote keeps 0640 across a rewrite.
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
}

// Runs WriteConnectionsLog on a thread of its own; true when it returned
// within five seconds. A writer still blocked then is let go by `release`.
bool WriteReturnsPromptly(const std::function<void()>& release) {
    // std::launch::async runs the writer on its own thread, so a blocked call cannot hold up the
    // wait below.
    std::future<bool> writing =
        std::async(std::launch::async, [] { return WriteConnectionsLog({}); });
    if (writing.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
        return true;
    }
    // release must unblock the writer, or writing.wait() would hang the test; the destructor of an
    // async future waits as well.
    release();
    writing.wait();
    return false;
}

TEST(WriteConnectionsLogTest, NeverWaitsOnALockFilePlantedUnderItsName) {
    TestFolders folders;
    const std::string lock_path = ConnectionsLogPath() + ".lock";

    // Opening a FIFO without O_NONBLOCK blocks until the other end is opened, so a writer that
    // opened the lock file plainly would stall here.
    ASSERT_EQ(mkfifo(lock_path.c_str(), 0666), 0);
    EXPECT_TRUE(WriteReturnsPromptly([&] {
        // Opening the write end without blocking lets a reader stuck in open go on; the descriptor
        // is closed again at once.
        const platform::UniqueDescriptor writer(open(lock_path.c_str(), O_WRONLY | O_NONBLOCK));
    })) << "blocked opening a pipe";
    std::filesystem::remove(lock_path);

    // Another user's lock file, held locked for as long as that user likes.
    std::ofstream(lock_path).close();
    ASSERT_EQ(chown(lock_path.c_str(), 65534, 65534), 0);
    platform::UniqueDescriptor holder(open(lock_path.c_str(), O_RDONLY | O_CLOEXEC));
    // holder keeps an exclusive flock on the file until Reset in the release drops it.
    ASSERT_EQ(flock(holder.get(), LOCK_EX), 0);
    EXPECT_TRUE(WriteReturnsPromptly([&] { holder.Reset(); })) << "blocked on another's lock";
}

TEST(WriteConnectionsLogTest, FailsWhenTheRuntimeFolderIsUnusable) {
    TestFolders folders;
    std::ofstream(folders.Path("plain-file")) << "x";
    // Pointing QVN_RUNTIME_DIR beneath a plain file makes the runtime folder unusable, and the
    // write must then report false.
    setenv("QVN_RUNTIME_DIR", (folders.Path("plain-file") + "/runtime").c_str(), 1);
    EXPECT_FALSE(WriteConnectionsLog({}));
}

}  // namespace
}  // namespace qvn::host
