/*
 * Tests WriteLogLine through LoggingFixture, which supplies the log path, the reading and the
 * stamped-line check. The cases cover empty lines, emptying by size and kind, a switched-off,
 * missing or non-folder log path, a pipe under the log name and eight threads writing at once.
 */
#include "host/messages/event_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/platform/unique_descriptor.h"
#include "host/messages/logging_fixture.h"

namespace qvn::host {
namespace {

using EventLogTest = LoggingFixture;

TEST_F(EventLogTest, WritesStampedLinesAndEmptyLines) {
    WriteLogLine("");
    WriteLogLine("QVN-Host was started as simple application");
    const std::string log = ReadLog();
    // An empty text writes CR LF alone, with no stamp.
    ASSERT_EQ(log.substr(0, 2), "\r\n");
    EXPECT_TRUE(IsStampedLine(log.substr(2), "QVN-Host was started as simple application")) << log;
}

TEST_F(EventLogTest, EmptiesAnOversizedFileOnlyWithKindZero) {
    const struct {
        uint32_t kind;
        size_t size_before;
        bool emptied;
    } cases[] = {
        {0, 1048577, true},
        {0, 1048576, false},
        {1, 1048577, false},
        {1, 3 * 1048576, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << test.kind << ", " << test.size_before);
        // Each case rewrites the file with size_before bytes of 'x' under the kind being tested;
        // the sizes straddle 1048576, the limit for a maximum size of one megabyte.
        HostSettings().LogFile_UseKind = test.kind;
        std::ofstream(LogPath(), std::ios::binary | std::ios::trunc)
            << std::string(test.size_before, 'x');
        WriteLogLine("next event");
        const std::string log = ReadLog();
        // kept is where the new line must start: 0 after emptying, otherwise right after the
        // filler.
        const size_t kept = test.emptied ? 0 : test.size_before;
        ASSERT_GT(log.size(), kept);
        // The first byte that is not 'x' must sit at kept, so an emptied file holds no filler and
        // a kept file lost none.
        EXPECT_EQ(log.find_first_not_of('x'), kept);
        EXPECT_TRUE(IsStampedLine(log.substr(kept), "next event")) << log.substr(kept);
    }
}

TEST_F(EventLogTest, WritesNothingWithoutUsableFolderOrWhenOff) {
    HostSettings().LogFile_Use = false;
    WriteLogLine("off");
    EXPECT_FALSE(std::filesystem::exists(LogPath()));

    HostSettings().LogFile_Use = true;
    HostSettings().LogFile_path = folders_.Path("missing");
    WriteLogLine("no folder");
    // The writer must not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(folders_.Path("missing")));

    std::ofstream(folders_.Path("plain-file")) << "x";
    HostSettings().LogFile_path = folders_.Path("plain-file");
    WriteLogLine("not a folder");
    EXPECT_FALSE(
        std::filesystem::exists(folders_.Path("plain-file") + "/" + std::string(kLogFileName)));
}

TEST_F(EventLogTest, NeverBlocksOnALogPathThatIsNoRegularFile) {
    // With no reader on the FIFO, an open for writing with O_NONBLOCK fails at once, while a
    // blocking open would wait for a reader.
    ASSERT_EQ(mkfifo(LogPath().c_str(), 0600), 0);
    std::future<void> writing = std::async(std::launch::async, [] { WriteLogLine("into a pipe"); });
    const bool returned = writing.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!returned) {
        // A reader lets the blocked writer go on, so that the test can end.
        const platform::UniqueDescriptor reader(open(LogPath().c_str(), O_RDONLY | O_NONBLOCK));
        writing.wait();
    }
    EXPECT_TRUE(returned) << "the log writer blocked on a pipe";
}

TEST_F(EventLogTest, LinesOfConcurrentThreadsNeverInterleave) {
    constexpr int kThreads = 8;
    constexpr int kLinesPerThread = 250;
    std::vector<std::thread> writers;
    for (int thread = 0; thread < kThreads; ++thread) {
        // Each thread's lines carry the thread's own letter 200 times, so a line mixing two writes
        // would fail the pattern.
        writers.emplace_back([thread] {
            for (int line = 0; line < kLinesPerThread; ++line) {
                WriteLogLine("thread " + std::to_string(thread) + " line " + std::to_string(line) +
                             " " + std::string(200, 'a' + thread));
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }

    const std::string log = ReadLog();
    const std::regex line_form(std::string(kStampPattern) +
                               R"(thread (\d) line (\d+) ([a-h])\3{199})");
    std::set<std::string> seen;
    size_t start = 0;
    for (size_t end = log.find("\r\n"); end != std::string::npos; end = log.find("\r\n", start)) {
        const std::string line = log.substr(start, end - start);
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(line, parts, line_form)) << line;
        // The letter must match the thread number, 'a' for thread 0.
        EXPECT_EQ(parts[3].str()[0], 'a' + std::stoi(parts[1].str()));
        seen.insert(parts[1].str() + "/" + parts[2].str());
        start = end + 2;
    }
    // Whole lines ending in CR LF must take up every byte, leaving no fragment.
    EXPECT_EQ(start, log.size());
    // 8 threads times 250 lines gives 2000 distinct thread/line keys; a lost or merged line lowers
    // the count.
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLinesPerThread));
}

}  // namespace
}  // namespace qvn::host
