/*
 * Drives SettingsSession::Apply against the local-machine hive under host::TestFolders, with a
 * listener registered under the Host's handler window class. Each test checks what is written,
 * whether a reload is posted and whether the dialog closes. The cases are no change, a
 * password-only change, a port change, no Host running, a reset to defaults, an invalid port, a
 * failed write and a damaged hive.
 */
#include "hostconfig/core/settings_apply.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "common/platform/class_window.h"
#include "host/connection/host_window_messages.h"
#include "host/settings/test_folders.h"

namespace qvn::hostconfig {
namespace {

using host::TRegistrySettings;
using platform::RegistryHive;

// A stand-in for the Host's handler window that records what is posted.
class HandlerWindowEndpoint {
  public:
    // Listen can leave the listener null; tests that rely on a listener assert Listening first.
    HandlerWindowEndpoint() {
        auto listened = platform::ClassWindowListener::Listen(
            host::kHandlerWindowClass, [this](const platform::PostedMessage& posted) {
                // Deliveries may come on another thread, hence the lock shared with Received.
                const std::lock_guard lock(guard_);
                messages_.push_back(posted.message);
            });
        listener_ = std::move(listened.listener);
    }
    bool Listening() const { return listener_ != nullptr; }

    // The messages received once `count` arrived or the limit passed. A post
    // is delivered before Apply returns; only its handling may lag.
    std::vector<uint32_t> Received(size_t count,
                                   std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        // Polls every 20 ms until `count` messages have arrived or the deadline passes, and
        // returns whatever arrived. Asking for one message with a short limit and expecting none
        // checks that nothing was posted.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            {
                const std::lock_guard lock(guard_);
                if (messages_.size() >= count || std::chrono::steady_clock::now() > deadline) {
                    return messages_;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

  private:
    std::mutex guard_;  // messages_
    std::vector<uint32_t> messages_;
    std::unique_ptr<platform::ClassWindowListener> listener_;
};

class SettingsApplyTest : public ::testing::Test {
  protected:
    std::string HivePath() const { return platform::HiveFilePath(RegistryHive::LocalMachine); }

    // Reads the stored settings back from the local-machine hive, ignoring whether the read found
    // them damaged.
    TRegistrySettings Stored() const {
        TRegistrySettings settings;
        host::ReadRegistrySettings(RegistryHive::LocalMachine, settings);
        return settings;
    }

    host::TestFolders folders_;
};

TEST_F(SettingsApplyTest, OKWithoutAChangeWritesAndPostsNothing) {
    HandlerWindowEndpoint host;
    ASSERT_TRUE(host.Listening());
    SettingsSession session;
    SettingsForm form = LoadSettingsForm(session.settings());
    const ApplyOutcome outcome = session.Apply(form);
    EXPECT_TRUE(outcome.close_dialog);
    EXPECT_FALSE(outcome.written);
    EXPECT_FALSE(outcome.reload_posted);
    EXPECT_FALSE(std::filesystem::exists(HivePath()));
    // Waits half a second for a message that must not come.
    EXPECT_TRUE(host.Received(1, std::chrono::milliseconds(500)).empty());
}

TEST_F(SettingsApplyTest, OnlyThePasswordChangedIsWrittenWithoutReload) {
    HandlerWindowEndpoint host;
    SettingsSession session;
    SettingsForm form = LoadSettingsForm(session.settings());
    // The protect box and a 16-octet pending hash change only the password fields. CompareSettings
    // returns PasswordOnly, so the hive is written but no reload is posted, even though a Host
    // listens.
    form.PropertiesProtectCheckBox = true;
    session.pending().NewPasswordHash = std::string(16, 'p');
    const ApplyOutcome outcome = session.Apply(form);
    EXPECT_TRUE(outcome.written);
    EXPECT_FALSE(outcome.reload_posted);
    EXPECT_EQ(Stored().HashOfPassword, std::string(16, 'p'));
    EXPECT_TRUE(host.Received(1, std::chrono::milliseconds(500)).empty());
}

TEST_F(SettingsApplyTest, AChangedPortIsWrittenAndTheHostReloads) {
    HandlerWindowEndpoint host;
    SettingsSession session;
    SettingsForm form = LoadSettingsForm(session.settings());
    form.PortNumEdit = "6123";
    // A new port is a Host setting, so Apply writes the hive and posts WM_HOST_RELOAD.
    const ApplyOutcome outcome = session.Apply(form);
    EXPECT_TRUE(outcome.written);
    EXPECT_TRUE(outcome.reload_posted);
    EXPECT_EQ(Stored().TCPPortNumber, 6123u);
    EXPECT_EQ(host.Received(1), std::vector<uint32_t>{host::WM_HOST_RELOAD});
}

TEST_F(SettingsApplyTest, NoRunningHostNoPost) {
    SettingsSession session;
    SettingsForm form = LoadSettingsForm(session.settings());
    form.TimeoutRadioButton = 2;
    // No window of the handler class exists, so the write goes ahead but reload_posted stays
    // false.
    const ApplyOutcome outcome = session.Apply(form);
    EXPECT_TRUE(outcome.written);
    EXPECT_FALSE(outcome.reload_posted);
}

TEST_F(SettingsApplyTest, ResetThenOKWritesEveryDefault) {
    TRegistrySettings changed;
    changed.TCPPortNumber = 7000;
    changed.LogFile_Use = true;
    changed.LogFile_path = folders_.Path("data");
    changed.IP_Filtering_Use = true;
    changed.IP_Filters = "10.0.0.1\r\n";
    // Non-default values are written first, so a reset followed by OK has something to change.
    ASSERT_EQ(host::WriteRegistrySettings(RegistryHive::LocalMachine, changed), 0);
    HandlerWindowEndpoint host;
    SettingsSession session;
    // Stored() equals the defaults only if this pending key, wiped by ResetToDefaults, was not
    // stored.
    session.pending().NewRSAPublicKey = "\x01\x01\x03\x05";
    session.ResetToDefaults();
    SettingsForm form = LoadSettingsForm(session.settings());
    EXPECT_TRUE(session.Apply(form).written);
    TRegistrySettings defaults;
    host::SetDefaultSettings(defaults);
    EXPECT_EQ(Stored(), defaults);
    EXPECT_EQ(host.Received(1), std::vector<uint32_t>{host::WM_HOST_RELOAD});
}

TEST_F(SettingsApplyTest, ABadPortKeepsTheDialogOpenAndWritesNothing) {
    SettingsSession session;
    SettingsForm form = LoadSettingsForm(session.settings());
    form.PortNumEdit = "70000";
    // 70000 lies above the TCP port range, so CheckSettingsForm refuses it before anything is
    // stored or written.
    const ApplyOutcome outcome = session.Apply(form);
    EXPECT_FALSE(outcome.close_dialog);
    EXPECT_EQ(outcome.message, ConfigText::PortOutOfRange);
    EXPECT_FALSE(std::filesystem::exists(HivePath()));
}

TEST_F(SettingsApplyTest, AFailedWriteIsReportedAndTheHostStillReloads) {
    HandlerWindowEndpoint host;
    SettingsSession session;
    SettingsForm form = LoadSettingsForm(session.settings());
    form.PortNumEdit = "6000";
    // A folder where the hive file should be: the write cannot replace it.
    std::filesystem::create_directories(HivePath());
    const ApplyOutcome outcome = session.Apply(form);
    // The failed write still closes the dialog, reports CantSaveRegistry and posts the reload.
    EXPECT_TRUE(outcome.close_dialog);
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.message, ConfigText::CantSaveRegistry);
    EXPECT_EQ(host.Received(1), std::vector<uint32_t>{host::WM_HOST_RELOAD});
}

TEST_F(SettingsApplyTest, ADamagedHiveLoadsDefaultsAndSaysSo) {
    // A default-constructed record is written first, then two of its values are overwritten so
    // that the next read reports the hive as corrupted.
    ASSERT_EQ(host::WriteRegistrySettings(RegistryHive::LocalMachine, TRegistrySettings{}), 0);
    {
        auto key = platform::RegistryKey::OpenForWriting(RegistryHive::LocalMachine,
                                                         host::kHostSettingsKeyPath);
        ASSERT_TRUE(key.key);
        key.key->SetValue("TCPPortNumber", platform::RegistryValue::Dword(0));
        key.key->SetValue("RegName_LogFile_MaxSize", platform::RegistryValue::Dword(5000));
    }
    SettingsSession session;
    EXPECT_TRUE(session.corrupted());
    const SettingsForm form = LoadSettingsForm(session.settings());
    // The form shows the values loaded in place of the damaged ones, not the written 0 and 5000.
    EXPECT_EQ(form.PortNumEdit, "5279");
    EXPECT_EQ(form.LogFileSizeSpinEdit, 2);
}

}  // namespace
}  // namespace qvn::hostconfig
