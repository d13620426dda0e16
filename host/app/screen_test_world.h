// For tests and benchmarks of the screen path: the real qvn_host started in
// a temporary world on the display that $DISPLAY names, and a console that
// authenticates, drives the screen and rebuilds it from the ScreenUpdates.
//
//   ScreenTestHost host(QVN_BIN_DIR, /*security_level=*/1);
//   auto console = ScreenConsole::Open(host.Port(), host.ConsoleKey());  // then StartScreen()
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/crypto_lib/crypto_lib.h"
#include "host/app/host_test_process.h"
#include "host/connection/test_console.h"
#include "host/screen/band_recorder.h"

namespace qvn::host::testing {

// qvn_host from bin_dir in a HostTestWorld, on the display that $DISPLAY
// names. The Host enciphers screen images only under a Security Key, so
// security level 1 comes with one.
class ScreenTestHost {
  public:
    ScreenTestHost(const std::string& bin_dir, uint32_t security_level) : world_(bin_dir) {
        TRegistrySettings settings = world_.LoggingSettings();
        settings.Security_Level = security_level;
        if (security_level == 1) {
            settings.SecurityKey_Use = true;
            settings.RSA_PublicKey = crypto_lib::RSAKeyStringFromText(kKeyText, true);
            console_key_ = crypto_lib::RSAKeyStringFromText(kKeyText, false);
        }
        port_ = static_cast<uint16_t>(settings.TCPPortNumber);
        if (world_.WriteSettings(settings) != 0) {
            return;
        }
        process_ = world_.Spawn({}, world_.Path("stderr"));
        listening_ = process_->Process() > 0 && WaitUntilListening(std::chrono::seconds(20));
    }

    // True once the Host listens (its handler window appears after the bind).
    bool Listening() const { return listening_; }
    uint16_t Port() const { return port_; }
    // The private key string a console authenticates with; empty without a
    // Security Key.
    const OctetString& ConsoleKey() const { return console_key_; }
    pid_t Process() const { return process_ ? process_->Process() : -1; }
    std::string StandardError() const { return ReadFile(world_.Path("stderr")); }

  private:
    static constexpr char kKeyText[] = "screen test key";

    HostTestWorld world_;
    OctetString console_key_;
    uint16_t port_ = 0;
    std::unique_ptr<HostProcess> process_;
    bool listening_ = false;
};

// A console that watches the screen: it deciphers ScreenUpdate payloads when
// the Welcome announced security level 1, paints every band into a picture
// by the geometry of its header, and answers the Host's keep-alive probes.
class ScreenConsole {
  public:
    using Clock = std::chrono::steady_clock;

    // A band as it arrived: when, where, and its payload size on the wire.
    struct Arrival {
        Clock::time_point time;
        protocol::ScreenUpdateGeometry geometry;
        size_t payload_size;
    };

    // Connects and authenticates with the private key string (empty for a
    // Host without a Security Key); empty when that fails.
    static std::unique_ptr<ScreenConsole> Open(uint16_t port, const OctetString& private_key) {
        std::unique_ptr<TestConsole> console = TestConsole::Connect(port);
        if (!console || console->Authenticate(private_key) != TestConsole::Outcome::Welcomed ||
            console->welcome_payload.size() != 9) {
            return nullptr;
        }
        return std::unique_ptr<ScreenConsole>(new ScreenConsole(std::move(console)));
    }

    bool StartScreen() { return console_->SendCommand(protocol::kTypeStartScreen); }
    bool StopScreen() { return console_->SendCommand(protocol::kTypeStopScreen); }
    bool SetColorDepth(uint8_t code) {
        return console_->Send(protocol::kTypeSetColorDepth, {code});
    }
    bool SendInput(std::vector<uint8_t> records) {
        return console_->Send(protocol::kTypeInputEvents, std::move(records));
    }

    // A Ping answered by a Pong, bands received meanwhile: the Host has
    // handled everything sent before.
    bool RoundTrip(int64_t limit_ms = 10000) {
        if (!console_->SendControlFrame(protocol::ControlFrame::Ping)) {
            return false;
        }
        const int64_t deadline = protocol::SteadyClockMilliseconds() + limit_ms;
        for (;;) {
            const Unit unit = ReceiveUnit(deadline - protocol::SteadyClockMilliseconds());
            if (unit == Unit::Pong) {
                return true;
            }
            if (unit == Unit::Failed || unit == Unit::None) {
                return false;
            }
        }
    }

    // Receives until the picture holds `count` bands; false on a failure or
    // when they do not come within the limit.
    bool ReceiveBands(size_t count, int64_t limit_ms = 20000) {
        const int64_t deadline = protocol::SteadyClockMilliseconds() + limit_ms;
        while (picture_->BandCount() < count) {
            const Unit unit = ReceiveUnit(deadline - protocol::SteadyClockMilliseconds());
            if (unit == Unit::Failed || unit == Unit::None) {
                return false;
            }
        }
        return true;
    }

    // Receives (and paints) for the whole time; false once the link failed.
    bool ReceiveFor(int64_t milliseconds) {
        const int64_t deadline = protocol::SteadyClockMilliseconds() + milliseconds;
        for (int64_t left = milliseconds; left > 0;
             left = deadline - protocol::SteadyClockMilliseconds()) {
            if (ReceiveUnit(left) == Unit::Failed) {
                return false;
            }
        }
        return true;
    }

    // Receives for the whole time; true when no band came and nothing failed.
    bool StaysQuiet(int64_t milliseconds) {
        const size_t before = picture_->BandCount();
        return ReceiveFor(milliseconds) && picture_->BandCount() == before;
    }

    // Whether the Welcome announced enciphered screen images (level 1).
    bool EncipheredScreen() const { return enciphered_screen_; }

    // The bands from here on paint a fresh picture.
    void StartNewPicture() { picture_ = std::make_unique<screen::BandRecorder>(); }
    const screen::BandRecorder& Picture() const { return *picture_; }
    const std::vector<Arrival>& Arrivals() const { return arrivals_; }
    TestConsole& Console() { return *console_; }

  private:
    enum class Unit { Band, Pong, Other, None, Failed };

    explicit ScreenConsole(std::unique_ptr<TestConsole> console)
        : console_(std::move(console)),
          enciphered_screen_(console_->welcome_payload[8] == 1),
          picture_(std::make_unique<screen::BandRecorder>()) {}

    Unit ReceiveUnit(int64_t limit_ms) {
        if (limit_ms <= 0) {
            return Unit::None;
        }
        protocol::ReadEvent event = console_->Receive(limit_ms);
        switch (event.status) {
            case protocol::ReadStatus::Pending:
                return Unit::None;
            case protocol::ReadStatus::ControlFrameReceived:
                if (event.frame == protocol::ControlFrame::Ping) {
                    console_->SendControlFrame(protocol::ControlFrame::Pong);
                }
                return event.frame == protocol::ControlFrame::Pong ? Unit::Pong : Unit::Other;
            case protocol::ReadStatus::MessageReceived:
                break;
            default:
                return Unit::Failed;
        }
        if (event.message.header.type != protocol::kTypeScreenUpdate) {
            return Unit::Other;
        }
        const Clock::time_point arrival = Clock::now();
        std::vector<uint8_t>& payload = event.message.payload;
        if (enciphered_screen_) {
            console_->DecipherPayload(payload);
        }
        const protocol::ScreenUpdateGeometry wire =
            protocol::ParseScreenUpdateGeometry(event.message.header_octets);
        arrivals_.push_back({arrival, wire, payload.size()});
        const screen::ScreenUpdateGeometry geometry{wire.x,
                                                    wire.y,
                                                    wire.band_width,
                                                    wire.band_height,
                                                    wire.screen_width,
                                                    wire.screen_height,
                                                    wire.depth_code};
        picture_->Record(geometry, payload.data(), payload.size());
        return Unit::Band;
    }

    std::unique_ptr<TestConsole> console_;
    bool enciphered_screen_;
    std::unique_ptr<screen::BandRecorder> picture_;
    std::vector<Arrival> arrivals_;
};

}  // namespace qvn::host::testing
