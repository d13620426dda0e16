// Test fixture: a temporary world for the service switches. Registry, data,
// runtime, XDG configuration and unit folders are temporary; systemctl is a
// script that records its arguments, answers "is-system-running" and exits
// with a chosen status; pop-ups are collected instead of shown.
//
//   TEST_F(ServiceTestWorld, X) { SetSystemctlExitStatus(1); ... EXPECT_EQ(SystemctlCalls(), ...);
//   }
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "host/messages/host_message.h"
#include "host/service/command_line.h"
#include "host/settings/test_folders.h"

namespace qvn::host {

class ServiceTestWorld : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"config", "units", "bin"}) {
            std::filesystem::create_directory(folders_.Path(name));
        }
        setenv("XDG_CONFIG_HOME", folders_.Path("config").c_str(), 1);
        setenv("QVN_SYSTEMD_DIR", folders_.Path("units").c_str(), 1);
        setenv("QVN_SYSTEMCTL", folders_.Path("bin/systemctl").c_str(), 1);
        WriteScript("bin/systemctl", "echo \"$*\" >> " + folders_.Path("systemctl.calls") +
                                         "\n"
                                         "[ \"$1\" = is-system-running ] && cat " +
                                         folders_.Path("system.state") +
                                         "\n"
                                         "exit $(cat " +
                                         folders_.Path("systemctl.status") + ")\n");
        SetSystemctlExitStatus(0);
        SetSystemState("running");
        SetHostMessageHook([this](const HostMessage& message) {
            const std::lock_guard<std::mutex> lock(popups_guard_);
            popups_.push_back(message);
        });
    }

    void TearDown() override {
        SetHostMessageHook({});
        for (const char* name : {"XDG_CONFIG_HOME", "QVN_SYSTEMD_DIR", "QVN_SYSTEMCTL"}) {
            unsetenv(name);
        }
    }

    // Writes an executable shell script at `name` in the temporary folder.
    std::string WriteScript(const std::string& name, const std::string& body) {
        const std::string path = folders_.Path(name);
        std::ofstream(path) << "#!/bin/sh\n" << body;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    void SetSystemctlExitStatus(int status) {
        std::ofstream(folders_.Path("systemctl.status")) << status << "\n";
    }
    void SetSystemState(const std::string& state) {
        std::ofstream(folders_.Path("system.state")) << state << "\n";
    }

    std::vector<std::string> SystemctlCalls() const {
        return Lines(folders_.Path("systemctl.calls"));
    }

    static std::vector<std::string> Lines(const std::string& path) {
        std::ifstream file(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    static std::string ReadFile(const std::string& path) {
        std::stringstream content;
        content << std::ifstream(path, std::ios::binary).rdbuf();
        return content.str();
    }

    std::vector<HostMessage> Popups() {
        const std::lock_guard<std::mutex> lock(popups_guard_);
        return popups_;
    }

    // A context whose Host program is `program_path` and whose display is fixed.
    SwitchContext Context(const std::string& program_path) const {
        return {program_path, ServiceManager::FromEnvironment(), {":7", ""}};
    }

    std::string UnitPath() const { return folders_.Path("units/QVN-Host.service"); }

    TestFolders folders_;

  private:
    std::mutex popups_guard_;
    std::vector<HostMessage> popups_;
};

}  // namespace qvn::host
