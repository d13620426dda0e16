// What a connection drives on this computer's screen: its screen scanner and
// its input injector, made through a factory that the program fills in (the
// X11 ones), so the connection engine runs and is tested without a display.
//
//   std::unique_ptr<ConnectionScanner> scanner = devices.StartScanner(2, send_band);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "common/protocol/message_header.h"

namespace qvn::host {

// Sends one compressed band as a ScreenUpdate; false when the send failed.
using ScreenUpdateSender = std::function<bool(const protocol::ScreenUpdateGeometry& geometry,
                                              std::span<const uint8_t> payload)>;

// A running screen scanner; destroying it stops it and waits for it.
class ConnectionScanner {
  public:
    virtual ~ConnectionScanner() = default;
    // A SetColorDepth byte: 0..3 a depth, any other value "choose yourself".
    virtual void SetColorDepth(uint8_t depth_code) = 0;
};

// The input of one connection: replays InputEvents payloads and keeps what
// the console holds pressed.
class ConnectionInput {
  public:
    virtual ~ConnectionInput() = default;
    // A tail shorter than one 6-byte record is ignored.
    virtual void InjectRecords(std::span<const uint8_t> payload) = 0;
    // Releases every key and button the console left pressed.
    virtual void ReleaseHeldInput() = 0;
};

class ScreenDevices {
  public:
    virtual ~ScreenDevices() = default;
    // A scanner that starts at once and sends through `send` until destroyed.
    virtual std::unique_ptr<ConnectionScanner> StartScanner(uint16_t console_platform,
                                                            ScreenUpdateSender send) = 0;
    // The connection's injector; empty when input cannot be injected here.
    virtual std::unique_ptr<ConnectionInput> OpenInput() = 0;
    // Called once the Host listens: devices may get ready for the first
    // console without delaying the start.
    virtual void Prepare() {}
};

}  // namespace qvn::host
