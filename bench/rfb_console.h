// For the benchmark beside a reference peer: a console of the RFB protocol
// (version 3.8, no security, Raw encoding only) that asks for the whole
// screen again after each update and paints every rectangle into a picture.
//
//   auto console = RfbConsole::Connect(5900);
//   console->RequestUpdate(false);  // then ReceiveUpdate(...) in a loop
#pragma once

#include <stdint.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "common/platform/unique_descriptor.h"

namespace qvn::bench {

// One rectangle of the screen, 0xRRGGBB pixels row by row from the top.
struct ScreenRectangle {
    int x, y, width, height;
};

class RfbConsole {
  public:
    // Connects to 127.0.0.1:port and runs the handshake; empty on failure.
    static std::unique_ptr<RfbConsole> Connect(uint16_t port);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // FramebufferUpdateRequest for the whole screen.
    bool RequestUpdate(bool incremental);

    // Receives one FramebufferUpdate (other messages are read and dropped)
    // within the limit, hands each rectangle's pixels to `paint` and asks
    // for the next update. False on a failure or when nothing came.
    using Painter = std::function<void(const ScreenRectangle& rectangle, const uint32_t* pixels)>;
    bool ReceiveUpdate(int64_t limit_ms, const Painter& paint);

    // Every octet received so far.
    uint64_t BytesReceived() const { return bytes_received_; }

  private:
    explicit RfbConsole(platform::UniqueDescriptor socket) : socket_(std::move(socket)) {}
    bool Handshake();
    bool ReadExactly(void* buffer, size_t size);
    bool WriteAll(const void* buffer, size_t size);
    bool Skip(size_t size);

    platform::UniqueDescriptor socket_;
    int width_ = 0;
    int height_ = 0;
    uint64_t bytes_received_ = 0;
    std::vector<uint32_t> pixels_;
};

}  // namespace qvn::bench
