// Test fixture for end-to-end tests of qvn_host: the real program in a
// temporary world (registry, data and runtime folders, a power-command
// recorder, no display), driven by a test console over TCP on a port of its
// own, by posted window messages and by signals.
//
//   TEST_F(HostProcessTest, X) { auto host = StartHost(); ...; EXPECT_EQ(host->WaitForExit(), 0); }
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/app/host_test_process.h"
#include "host/connection/test_console.h"

namespace qvn::host {

using testing::Eventually;
using testing::HostProcess;
using testing::ReadFile;
using testing::TestConsole;
using testing::UnusedLoopbackPort;
using Clock = std::chrono::steady_clock;

class HostProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        unsetenv("DISPLAY");
        settings_ = world_.LoggingSettings();
    }

    // Writes the settings into the hive the Host reads, then starts it.
    std::unique_ptr<HostProcess> StartHost(bool wait_until_listening = true,
                                           const std::vector<std::string>& arguments = {}) {
        EXPECT_EQ(world_.WriteSettings(settings_), 0);
        auto host = world_.Spawn(arguments, StderrPath(++started_));
        if (wait_until_listening) {
            EXPECT_TRUE(testing::WaitUntilListening());
        }
        return host;
    }

    std::unique_ptr<TestConsole> Connect() {
        auto console = TestConsole::Connect(uint16_t(settings_.TCPPortNumber));
        EXPECT_NE(console, nullptr);
        return console;
    }

    std::string LogPath() const { return world_.LogPath(); }
    std::string Log() const { return ReadFile(LogPath()); }
    // The log's lines without their time stamps and line ends.
    std::vector<std::string> LogTexts() const {
        std::vector<std::string> texts;
        std::istringstream log(Log());
        for (std::string line; std::getline(log, line);) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            const size_t stamp_end = line.find("> ");
            texts.push_back(stamp_end == std::string::npos ? line : line.substr(stamp_end + 2));
        }
        return texts;
    }
    bool LogShows(const std::string& text) {
        return Eventually([&] { return Log().find(text) != std::string::npos; });
    }
    std::string StderrPath(int instance) const {
        return folders_.Path("stderr-" + std::to_string(instance));
    }

    testing::HostTestWorld world_{QVN_BIN_DIR};
    const TestFolders& folders_ = world_.Folders();
    TRegistrySettings settings_;
    int started_ = 0;
};

}  // namespace qvn::host
