/*
 * Tests the tray logic without Qt: tip truncation at the 64-byte field, the icon choice, and both
 * menu commands. The commands run against a fake configuration tool, a shell script that appends
 * its arguments to a record file, and pop-ups are caught by a hook instead of shown.
 */
#include "host/tray/tray_logic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/messages/host_message.h"
#include "host/settings/test_folders.h"
#include "host/tray/config_tool.h"

namespace qvn::host {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(TrayLogicTest, TipKeepsWhatFitsSixtyFourBytes) {
    const std::string prefix = "QVN-Host - ";
    const std::string fits(63 - prefix.size(), '1');  // 63 characters and the zero: 64 bytes
    std::string many;
    // Joins the eight addresses with ", " and puts nothing before the first.
    for (int host = 1; host <= 8; ++host) {
        many += (many.empty() ? "" : ", ") + std::string("192.168.100.") + std::to_string(host);
    }
    struct Case {
        std::string addresses;
        std::string tip;
    };
    // fits is 63 - 11 = 52 characters, so prefix plus fits is exactly 63 and is kept. One more
    // character makes 64, which is cut to 61, the prefix and 50 of fits, followed by "..". The
    // eight addresses make 118 characters and are cut the same way.
    const Case cases[] = {
        {"", prefix},
        {"192.168.0.7, 10.0.0.3", prefix + "192.168.0.7, 10.0.0.3"},
        {fits, prefix + fits},
        {fits + "2", prefix + fits.substr(0, fits.size() - 2) + ".."},
        {many, (prefix + many).substr(0, 61) + ".."},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(TrayTip(item.addresses), item.tip) << item.addresses;
    }
}

TEST(TrayLogicTest, IconShowsWhetherAnyoneIsConnected) {
    EXPECT_EQ(TrayIconResource(0), 102);
    EXPECT_EQ(TrayIconResource(1), 101);
    EXPECT_EQ(TrayIconResource(17), 101);
}

// A program folder with a fake configuration tool that records its switches.
class TrayCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(program_folder_);
        // Pop-ups are collected in popups_ instead of being shown.
        SetHostMessageHook([this](const HostMessage& message) { popups_.push_back(message); });
    }
    // Clears the hook so that a later test cannot push into this fixture's destroyed vector.
    void TearDown() override { SetHostMessageHook({}); }

    void InstallFakeTool() {
        const std::string tool = ConfigToolPath(program_folder_);
        // The script appends all its arguments as one line to tool.runs, and owner_all gives it
        // the execute right it needs.
        std::ofstream(tool) << "#!/bin/sh\necho \"$*\" >> " << record_ << "\n";
        std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    }

    TrayCommandContext Context(std::vector<ConnectionSnapshotEntry> connections) {
        // The lambda holds its own copy of the entries.
        return {[connections] { return connections; }, program_folder_};
    }

    // The tool's runs once `count` have been recorded (it runs detached).
    std::vector<std::string> ToolRuns(size_t count) const {
        std::vector<std::string> runs;
        // Up to 500 reads 10 ms apart, about 5 s, because the detached tool may not have written
        // yet. Whatever is there is returned, even if it is fewer than count lines.
        for (int attempt = 0; attempt < 500; ++attempt) {
            runs.clear();
            std::ifstream file(record_);
            for (std::string line; std::getline(file, line);) {
                runs.push_back(line);
            }
            if (runs.size() >= count) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return runs;
    }

    static std::string Snapshot() {
        std::stringstream content;
        // Read in binary mode so the \r\n line ends reach the match unchanged.
        content << std::ifstream(ConnectionsLogPath(), std::ios::binary).rdbuf();
        return content.str();
    }

    // Declared first so it is built first: the environment and the folder paths below exist before
    // they are used.
    TestFolders folders_;
    std::string program_folder_ = folders_.Path("program");
    std::string record_ = folders_.Path("tool.runs");
    std::vector<HostMessage> popups_;
};

TEST_F(TrayCommandTest, CurrentConnectionsWritesTheSnapshotThenStartsTheTool) {
    InstallFakeTool();
    EXPECT_TRUE(HandleTrayCommand(kMenuCurrentConnections, Context({})));
    EXPECT_THAT(ToolRuns(1), ElementsAre("/connections"));
    EXPECT_THAT(Snapshot(), HasSubstr("\r\nNo connections\r\n"));

    EXPECT_TRUE(HandleTrayCommand(kMenuCurrentConnections, Context({{"10.0.0.7", true}})));
    // The record accumulates, so the second run waits for two lines.
    EXPECT_THAT(ToolRuns(2), ElementsAre("/connections", "/connections"));
    EXPECT_THAT(Snapshot(), HasSubstr("\r\n10.0.0.7: Screen view/control\r\n"));
    EXPECT_TRUE(popups_.empty());
}

TEST_F(TrayCommandTest, AboutStartsTheToolWithoutASnapshot) {
    InstallFakeTool();
    EXPECT_TRUE(HandleTrayCommand(kMenuAbout, Context({})));
    EXPECT_THAT(ToolRuns(1), ElementsAre("/about"));
    EXPECT_FALSE(std::filesystem::exists(ConnectionsLogPath()));
    // 40002 is neither menu command, so the call returns false.
    EXPECT_FALSE(HandleTrayCommand(40002, Context({})));
}

TEST_F(TrayCommandTest, MissingToolShowsFileNotFound) {
    // Without a fake tool the command still returns true, and the pop-up is its only trace.
    EXPECT_TRUE(HandleTrayCommand(kMenuAbout, Context({})));
    ASSERT_EQ(popups_.size(), 1u);
    EXPECT_EQ(popups_[0].Text, "File not found: " + program_folder_ + "/QVN_HostConfig");
    EXPECT_EQ(popups_[0].Icon, MessageIcon::Error);
}

TEST_F(TrayCommandTest, UnwritableSnapshotKeepsTheToolFromStarting) {
    InstallFakeTool();
    const std::string blocked = folders_.Path("not-a-folder");
    std::ofstream(blocked) << "";
    // Points the runtime folder below a plain file, so nothing can be created in it and the
    // snapshot cannot be written.
    setenv("QVN_RUNTIME_DIR", (blocked + "/runtime").c_str(), 1);

    EXPECT_TRUE(HandleTrayCommand(kMenuCurrentConnections, Context({})));
    // "/about" starts after the refused command: only it may be recorded.
    EXPECT_TRUE(HandleTrayCommand(kMenuAbout, Context({})));
    EXPECT_THAT(ToolRuns(1), ElementsAre("/about"));
}

}  // namespace
}  // namespace qvn::host
