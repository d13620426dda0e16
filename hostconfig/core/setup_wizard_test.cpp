/*
 * Tests the set-up wizard sequence against a scripted set of pages and a fake Host program, a
 * shell script that appends "run:" and its arguments to a calls file for each start. Each test
 * picks a run mode choice and whether the second page goes on, then checks the runs recorded, the
 * RunAsService value in the Host's ini file, what the pages showed, and the messages a listener
 * posing as a running Host received.
 */
#include "hostconfig/core/setup_wizard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "common/platform/class_window.h"
#include "common/platform/ini_file.h"
#include "host/connection/host_window_messages.h"
#include "host/settings/registry_settings.h"
#include "host/settings/test_folders.h"

namespace qvn::hostconfig {
namespace {

// Answers the pages as a user would and records what was shown.
class ScriptedPages : public WizardPages {
  public:
    ScriptedPages(RunModeChoice choice, bool go_on) : choice_(choice), go_on_(go_on) {}

    // The administrator flag is ignored; the scripted choice is returned whatever the page would
    // offer.
    RunModeChoice ShowRunModePage(bool) override { return choice_; }
    void ShowHostProgramMissing(const std::string& path) override { missing_program = path; }
    bool ShowSecurityKeyPage() override {
        // Recorded so that tests can tell whether the sequence reached the second page.
        second_page_shown = true;
        return go_on_;
    }
    void OpenSettingsDialog() override { settings_opened = true; }

    std::string missing_program;
    bool second_page_shown = false;
    bool settings_opened = false;

  private:
    RunModeChoice choice_;
    bool go_on_;
};

class SetupWizardTest : public ::testing::Test {
  protected:
    SetupWizardTest() {
        // Each run appends one line, so a run without arguments records "run:" and the line count
        // equals the number of runs.
        std::ofstream(host_program_) << "#!/bin/sh\necho \"run:$*\" >> '" << calls_ << "'\n";
        // Makes the script executable, as the wizard runs it only as an existing program file.
        std::filesystem::permissions(host_program_, std::filesystem::perms::owner_all);
    }

    // The recorded runs once `count` lines are there (the last run may be
    // detached), or after a few seconds.
    std::vector<std::string> Calls(size_t count) const {
        std::vector<std::string> lines;
        // Polls because the AtLogon start is detached and may write its line after RunSetupWizard
        // returns.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            // The file is read whole each round, so the lines from the last round are dropped
            // first.
            lines.clear();
            std::ifstream file(calls_);
            for (std::string line; std::getline(file, line);) {
                lines.push_back(line);
            }
            // Calls(0) returns at once, with whatever lines exist.
            if (lines.size() >= count) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        return lines;
    }

    bool RunAsServiceIniValue() const {
        // Reads as true when the value is absent, so a false result shows the wizard wrote it.
        return platform::ReadIniBool(host::HostIniPath(), host::kHostIniSection,
                                     host::kRunAsServiceKey, true);
    }

    host::TestFolders folders_;
    // folders_ is declared first, so it exists when these paths are initialised.
    std::string host_program_ = folders_.Path("qvn_host");
    std::string calls_ = folders_.Path("calls");
};

TEST_F(SetupWizardTest, EachChoiceRunsItsSwitch) {
    const struct {
        RunModeChoice choice;
        std::vector<std::string> calls;
    } cases[] = {
        {RunModeChoice::Service, {"run:/install"}},
        {RunModeChoice::AtLogon, {"run:/autorun", "run:"}},
        {RunModeChoice::ByHand, {}},
    };
    for (const auto& row : cases) {
        // Each row starts with no calls file, so its lines are its own.
        std::filesystem::remove(calls_);
        ScriptedPages pages(row.choice, true);
        RunSetupWizard(pages, host_program_);
        EXPECT_EQ(Calls(row.calls.size()), row.calls) << static_cast<int>(row.choice);
        EXPECT_TRUE(pages.settings_opened);
    }
}

TEST_F(SetupWizardTest, ChoiceThreeOnlyWritesRunAsService) {
    ScriptedPages pages(RunModeChoice::ByHand, false);
    RunSetupWizard(pages, host_program_);
    EXPECT_FALSE(RunAsServiceIniValue());
    // No calls file means the fake Host program never ran.
    EXPECT_FALSE(std::filesystem::exists(calls_));
    EXPECT_FALSE(
        std::filesystem::exists(platform::HiveFilePath(platform::RegistryHive::CurrentUser)));
    EXPECT_TRUE(pages.second_page_shown);
    // The second page answered "stop", so the settings dialog stays closed.
    EXPECT_FALSE(pages.settings_opened);
}

TEST_F(SetupWizardTest, AbandonedOnTheFirstPageChangesNothing) {
    // A listener on the Host's window class stands for a running Host.
    auto host = platform::ClassWindowListener::Listen(host::kHandlerWindowClass,
                                                      [](const platform::PostedMessage&) {});
    ASSERT_TRUE(host.listener);
    ScriptedPages pages(RunModeChoice::Abandoned, true);
    RunSetupWizard(pages, host_program_);
    EXPECT_FALSE(pages.second_page_shown);
    EXPECT_FALSE(std::filesystem::exists(calls_));
    // The window is still there, showing that no quit was asked before the first page's choice.
    EXPECT_TRUE(platform::FindWindowByClass(host::kHandlerWindowClass));
}

TEST_F(SetupWizardTest, StopsARunningHostFirst) {
    std::vector<uint32_t> received;
    std::mutex guard;
    // The callback may run on another thread, so the received list is guarded by a mutex.
    auto listened = platform::ClassWindowListener::Listen(
        host::kHandlerWindowClass, [&](const platform::PostedMessage& posted) {
            const std::lock_guard lock(guard);
            received.push_back(posted.message);
        });
    ASSERT_TRUE(listened.listener);
    ScriptedPages pages(RunModeChoice::Service, false);
    RunSetupWizard(pages, host_program_);
    const std::lock_guard lock(guard);
    // Exactly one message, the quit request, reaches the running Host.
    EXPECT_EQ(received, std::vector<uint32_t>{host::WM_HOST_QUIT});
}

TEST_F(SetupWizardTest, AMissingHostProgramIsReportedAndTheWizardGoesOn) {
    ScriptedPages pages(RunModeChoice::ByHand, true);
    RunSetupWizard(pages, folders_.Path("no-such-host"));
    EXPECT_EQ(pages.missing_program, folders_.Path("no-such-host"));
    // The ini value was never written, since registration, the ByHand write included, runs only
    // when the program file exists.
    EXPECT_TRUE(RunAsServiceIniValue());
    // The missing program is reported and the wizard still goes on to the settings dialog.
    EXPECT_TRUE(pages.settings_opened);
}

}  // namespace
}  // namespace qvn::hostconfig
