// Test fixture: temporary folders and a Host settings record that logs into
// a folder of its own; the record returns to its defaults afterwards.
//
//   TEST_F(LoggingFixture, Writes) { WriteLogLine("x"); EXPECT_NE(ReadLog(), ""); }
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "host/messages/event_log.h"
#include "host/settings/registry_settings.h"
#include "host/settings/test_folders.h"

namespace qvn::host {

class LoggingFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(folders_.Path("logs"));
        TRegistrySettings& settings = HostSettings();
        SetDefaultSettings(settings);
        settings.LogFile_Use = true;
        settings.LogFile_path = folders_.Path("logs");
        settings.RegName_LogFile_MaxSize = 1;
    }

    void TearDown() override { SetDefaultSettings(HostSettings()); }

    static constexpr const char* kStampPattern = R"(\d{4}-\d{2}-\d{2}\|\d{2}:\d{2}:\d{2}> )";

    // True when `log` is exactly "<date>|<time>> <text>" and CR LF.
    static bool IsStampedLine(const std::string& log, const std::string& text) {
        constexpr size_t kStampLength = sizeof("YYYY-MM-DD|HH:MM:SS> ") - 1;
        static const std::regex stamp(kStampPattern);
        return log.size() >= kStampLength && std::regex_match(log.substr(0, kStampLength), stamp) &&
               log.substr(kStampLength) == text + "\r\n";
    }

    std::string LogPath() const { return folders_.Path("logs") + "/" + std::string(kLogFileName); }

    std::string ReadLog() const {
        std::ifstream file(LogPath(), std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }

    TestFolders folders_;
};

}  // namespace qvn::host
