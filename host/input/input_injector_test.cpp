#include "host/input/input_injector.h"
#include "host/input/input_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "common/platform/virtual_keys.h"

namespace qvn::input {
namespace {

using std::chrono::milliseconds;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Writes down what the injector asked of the device, one text per call.
class RecordingDevice final : public InputDevice {
  public:
    explicit RecordingDevice(std::vector<std::string>* calls) : calls_(calls) {}
    ScreenSize CurrentScreenSize() override { return {1024, 768}; }
    void MovePointer(int x, int y) override {
        calls_->push_back("move " + std::to_string(x) + " " + std::to_string(y));
    }
    void SetButton(PointerButton button, bool pressed) override {
        calls_->push_back(std::string(button == PointerButton::Left ? "left" : "right") +
                          (pressed ? " down" : " up"));
    }
    void SetKey(uint8_t virtual_key, bool pressed) override {
        calls_->push_back("key " + std::to_string(virtual_key) + (pressed ? " down" : " up"));
    }
    void Flush() override {}

  private:
    std::vector<std::string>* calls_;
};

class InputInjectorTest : public ::testing::Test {
  protected:
    InputInjector MakeInjector(HostRunMode mode = HostRunMode::Application) {
        return InputInjector(std::make_unique<RecordingDevice>(&calls_), mode,
                             [this] { return now_; });
    }

    std::vector<std::string> calls_;
    std::chrono::steady_clock::time_point now_{};
};

TEST(PointerScaleTest, EveryPixelComesBackFromTheAbsoluteScale) {
    EXPECT_EQ(AbsoluteFromPixel(512, 1024), 32768);
    EXPECT_EQ(AbsoluteFromPixel(384, 768), 32768);
    for (int extent : {1, 2, 768, 1024, 1050, 1366, 1920, 4096}) {
        for (int pixel = 0; pixel < extent; ++pixel) {
            ASSERT_EQ(
                PixelFromAbsolute(AbsoluteFromPixel(static_cast<uint16_t>(pixel), extent), extent),
                pixel)
                << pixel << " of " << extent;
        }
    }
}

TEST(PointerScaleTest, PixelsBeyondTheScreenLandOnItsEdge) {
    EXPECT_EQ(PixelFromAbsolute(AbsoluteFromPixel(1500, 1024), 1024), 1023);
    EXPECT_EQ(PixelFromAbsolute(AbsoluteFromPixel(65535, 1024), 1024), 1023);
    EXPECT_EQ(PixelFromAbsolute(10, 0), 0);
}

TEST_F(InputInjectorTest, ReplaysPointerAndKeyRecordsInOrder) {
    InputInjector injector = MakeInjector();
    injector.InjectRecords(Records({{1, 512, 384},
                                    {2, 7, 7},
                                    {4, 7, 7},
                                    {8, 0, 0},
                                    {128, 0x41, 0},
                                    {255, 0x41, 0},
                                    {128, 0x111, 0}}));
    EXPECT_THAT(calls_, ElementsAre("move 512 384", "left down", "left up", "right down",
                                    "key 65 down", "key 65 up", "key 17 down"));
    EXPECT_FALSE(injector.IsLeftHeld());
    EXPECT_TRUE(injector.IsRightHeld());
    EXPECT_FALSE(injector.IsKeyHeld(0x41));
    EXPECT_TRUE(injector.IsKeyHeld(platform::VK_CONTROL));
}

TEST_F(InputInjectorTest, IgnoresUnknownKindsAndAShortTail) {
    InputInjector injector = MakeInjector();
    std::vector<uint8_t> payload = Records({{3, 0, 0}, {129, 0x41, 0}, {128, 0x41, 0}});
    payload.insert(payload.end(), {0x80, 0x00, 0x42, 0x00, 0x00});
    injector.InjectRecords(payload);
    EXPECT_THAT(calls_, ElementsAre("key 65 down"));
    injector.InjectRecords(std::vector<uint8_t>{0x01, 0x00});
    EXPECT_THAT(calls_, ElementsAre("key 65 down"));
}

TEST_F(InputInjectorTest, SpecialActionsPressAndReleaseTheirCombination) {
    struct Case {
        uint16_t action;
        std::vector<std::string> calls;
    };
    const std::string ctrl = "key 17", shift = "key 16", alt = "key 18", escape = "key 27",
                      f12 = "key 123";
    const Case cases[] = {
        {1,
         {ctrl + " down", shift + " down", escape + " down", escape + " up", shift + " up",
          ctrl + " up"}},
        {2, {f12 + " down", f12 + " up"}},
        {3, {ctrl + " down", f12 + " down", ctrl + " up", f12 + " up"}},
        {4, {alt + " down", f12 + " down", alt + " up", f12 + " up"}},
        {5, {shift + " down", f12 + " down", shift + " up", f12 + " up"}},
        {6, {ctrl + " down", escape + " down", ctrl + " up", escape + " up"}},
        {7, {ctrl + " down", alt + " down", f12 + " down", ctrl + " up", alt + " up", f12 + " up"}},
        {0, {ctrl + " down", alt + " down", "key 46 down", "key 46 up", alt + " up", ctrl + " up"}},
        {8, {}},
        {254, {}},
    };
    for (const Case& entry : cases) {
        calls_.clear();
        InputInjector injector = MakeInjector();
        injector.InjectRecords(Records({{130, entry.action, 0}}));
        EXPECT_EQ(calls_, entry.calls) << "action " << entry.action;
        for (int code = 0; code < 256; ++code) {
            EXPECT_FALSE(injector.IsKeyHeld(static_cast<uint8_t>(code))) << entry.action;
        }
    }
}

// A folder with a lock command of the given script body in
// QVN_POWER_COMMAND; removed again with the variable.
class LockCommand {
  public:
    explicit LockCommand(const std::string& body)
        : folder_(std::filesystem::temp_directory_path() / ("lock-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(folder_);
        const std::filesystem::path command = folder_ / "power";
        std::ofstream(command) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(command, std::filesystem::perms::owner_all);
        setenv("QVN_POWER_COMMAND", command.c_str(), 1);
    }
    ~LockCommand() {
        unsetenv("QVN_POWER_COMMAND");
        std::filesystem::remove_all(folder_);
    }

    std::filesystem::path Log() const { return folder_ / "log"; }

  private:
    std::filesystem::path folder_;
};

TEST_F(InputInjectorTest, SecureAttentionOfAServiceLocksTheSessions) {
    LockCommand lock("echo \"$@\" >> \"$(dirname \"$0\")/log\"");

    InputInjector injector = MakeInjector(HostRunMode::Service);
    injector.InjectRecords(Records({{130, 0, 0}}));

    std::ifstream log(lock.Log());
    std::string line;
    std::getline(log, line);
    EXPECT_EQ(line, "lock");
    EXPECT_THAT(calls_, IsEmpty());
}

// The connection thread injects: a lock command that never ends must not
// hold it for good.
TEST_F(InputInjectorTest, ALockCommandThatHangsIsGivenUp) {
    LockCommand lock("exec sleep 60");
    InputInjector injector = MakeInjector(HostRunMode::Service);
    auto injection = std::async(std::launch::async, [&injector] {
        injector.InjectRecords(Records({{130, 0, 0}}));
    });
    EXPECT_EQ(injection.wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

TEST_F(InputInjectorTest, DoubleClickAddsAClickWhenTheFirstOneIsTooOld) {
    struct Case {
        int elapsed_ms;
        int extra_clicks;
    };
    for (const Case entry : {Case{0, 1}, Case{450, 1}, Case{451, 2}, Case{3000, 2}}) {
        calls_.clear();
        InputInjector injector = MakeInjector();
        injector.InjectRecords(Records({{2, 0, 0}, {4, 0, 0}}));
        now_ += milliseconds(entry.elapsed_ms);
        injector.InjectRecords(Records({{130, 255, 0}}));
        const auto presses = std::count(calls_.begin(), calls_.end(), "left down");
        EXPECT_EQ(presses, 1 + entry.extra_clicks) << entry.elapsed_ms << " ms";
        EXPECT_EQ(calls_.back(), "left up");
        EXPECT_FALSE(injector.IsLeftHeld());
    }
}

TEST_F(InputInjectorTest, ReleaseHeldInputReleasesOnlyWhatIsStillPressed) {
    InputInjector injector = MakeInjector();
    injector.InjectRecords(
        Records({{128, 0x11, 0}, {128, 0x41, 0}, {255, 0x41, 0}, {128, 0x70, 0}, {8, 0, 0}}));
    calls_.clear();
    injector.ReleaseHeldInput();
    EXPECT_THAT(calls_, ElementsAre("key 17 up", "key 112 up", "right up"));
    EXPECT_FALSE(injector.IsKeyHeld(0x11));
    EXPECT_FALSE(injector.IsRightHeld());
    calls_.clear();
    injector.ReleaseHeldInput();
    EXPECT_THAT(calls_, IsEmpty());
}

}  // namespace
}  // namespace qvn::input
