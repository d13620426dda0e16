#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "host/connection/engine_fixture.h"

namespace qvn::host {
namespace {

// Screen devices whose scanner sends numbered bands as fast as the
// connection takes them, up to band_limit, then waits to be destroyed.
class FloodingDevices final : public ScreenDevices {
  public:
    static constexpr size_t kBandOctets = 256 * 1024;  // more than a socket buffer holds
    static constexpr protocol::ScreenUpdateGeometry kBand = {0, 0, 256, 256, 1024, 768, 3};

    // Band n's payload: a pattern that shows loss, reordering and a payload
    // enciphered twice or not at all.
    static std::vector<uint8_t> Band(size_t number) {
        std::vector<uint8_t> band(kBandOctets);
        for (size_t i = 0; i < band.size(); ++i) {
            band[i] = uint8_t(number * 131 + i * 7 + i / 509);
        }
        return band;
    }

    std::unique_ptr<ConnectionScanner> StartScanner(uint16_t, ScreenUpdateSender send) override {
        return std::make_unique<Scanner>(std::move(send), band_limit, send_failed_);
    }
    std::unique_ptr<ConnectionInput> OpenInput() override { return nullptr; }

    bool SendFailed() const { return send_failed_; }

    size_t band_limit = SIZE_MAX;

  private:
    class Scanner final : public ConnectionScanner {
      public:
        Scanner(ScreenUpdateSender send, size_t band_limit, std::atomic<bool>& send_failed)
            : thread_([this, send = std::move(send), band_limit, &send_failed] {
                  for (size_t number = 0; number < band_limit && !Stopping(); ++number) {
                      if (!send(kBand, Band(number))) {
                          send_failed = true;  // a failed send ends the scanner
                          return;
                      }
                  }
                  std::unique_lock<std::mutex> guard(lock_);
                  wake_.wait(guard, [this] { return stopping_; });
              }) {}
        ~Scanner() override {
            {
                const std::lock_guard<std::mutex> guard(lock_);
                stopping_ = true;
            }
            wake_.notify_all();
            thread_.join();
        }
        void SetColorDepth(uint8_t) override {}

      private:
        bool Stopping() {
            const std::lock_guard<std::mutex> guard(lock_);
            return stopping_;
        }

        std::mutex lock_;
        std::condition_variable wake_;
        bool stopping_ = false;  // guarded by lock_
        std::thread thread_;     // last: it uses the members above
    };

    std::atomic<bool> send_failed_ = false;
};

using SlowConsoleTest = EngineFixture<FloodingDevices>;

TEST_F(SlowConsoleTest, SlowReaderGetsEveryBandInOrder) {
    constexpr size_t kBands = 24;
    devices_.band_limit = kBands;
    for (const uint32_t level : {0u, 1u}) {
        SCOPED_TRACE(level);
        HostSettings().Security_Level = level;
        Pair pair = ConnectAuthenticated();
        ASSERT_TRUE(pair.console->SendCommand(protocol::kTypeStartScreen));
        for (size_t number = 0; number < kBands; ++number) {
            // The scanner meets a full socket buffer again and again.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            protocol::ReadEvent update = pair.console->Receive();
            ASSERT_EQ(update.message.header.type, protocol::kTypeScreenUpdate) << number;
            if (level == 1) {
                pair.console->DecipherPayload(update.message.payload);
            }
            ASSERT_EQ(update.message.payload, FloodingDevices::Band(number)) << number;
        }
        EXPECT_TRUE(pair.console->RoundTrip());
        EXPECT_TRUE(pair.host->Running());
    }
    EXPECT_FALSE(devices_.SendFailed());
}

// Waits for real: the Host's silence limit of setting 0 (20 s).
TEST_F(SlowConsoleTest, ConsoleThatStopsReadingIsClosedAndFreesItsPlace) {
    HostSettings().LimitConnections_Use = true;
    HostSettings().LimitConnections_MaxCount = 1;
    Pair stalled = ConnectAuthenticated();
    ASSERT_TRUE(stalled.console->SendCommand(protocol::kTypeStartScreen));
    const int64_t started = protocol::SteadyClockMilliseconds();

    // The console stays connected and reads nothing more; the scanner fills
    // the socket and the connection thread's probes queue behind it.
    ASSERT_TRUE(WaitUntilEnded(*stalled.host, 45000));
    EXPECT_GE(protocol::SteadyClockMilliseconds() - started, 19000);
    EXPECT_EQ(stalled.host->EndReason(),
              "Connection with 127.0.0.1 was closed by localhost (remote host is not "
              "responding). error:t2");
    EXPECT_TRUE(devices_.SendFailed());

    list_.ReapEnded([](const TClientHandler_RX_Thrd&) {});
    EXPECT_EQ(list_.Count(), 0u);
    Pair next = ConnectAuthenticated();
    EXPECT_TRUE(next.console->RoundTrip());
}

}  // namespace
}  // namespace qvn::host
