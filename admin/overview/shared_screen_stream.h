// One Host's screen stream, shared by its screen window and the overview:
// the first user to join sends StartScreen, the last to leave StopScreen, and
// every band is decoded once into the one frame both show. The depth follows
// the window while one is open (the Host's own choice until its menu picks
// one) and is 16 bits for the overview alone, so thumbnails cost little.
//
//   SharedScreenStream stream(connection_link);
//   stream.Join(ScreenUser::Overview);        // StartScreen, SetColorDepth 1
//   WindowStreamLink window_link(connection_link, stream);  // the window's ScreenLink
//   stream.Join(ScreenUser::Window);          // SetColorDepth 4: the Host chooses
//   DecodeResult result = stream.Apply(geometry, payload);
//   stream.Leave(ScreenUser::Overview);       // the window keeps the stream
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "admin/remote_screen/remote_screen_session.h"
#include "admin/screen/frame_buffer.h"
#include "admin/screen/screen_decoder.h"

namespace qvn::admin {

enum class ScreenUser { Window, Overview };

// SetColorDepth codes: 1 is 16 bits; a code beyond 3 lets the Host choose.
inline constexpr uint8_t kOverviewDepthCode = 1;
inline constexpr uint8_t kHostChoosesDepthCode = 4;

class SharedScreenStream {
  public:
    explicit SharedScreenStream(ScreenLink& link) : link_(link) {}

    // True when this user started the stream (StartScreen went out). Joining
    // twice changes nothing.
    bool Join(ScreenUser user);
    // True when the stream ended with this user (StopScreen went out).
    bool Leave(ScreenUser user);
    // The window's colour depth menu chose a depth; it holds while the
    // window stays open.
    void WindowChoseDepth(uint8_t code);

    bool Uses(ScreenUser user) const { return users_[Index(user)]; }
    bool Streaming() const { return users_[0] || users_[1]; }

    // Decodes one band into the shared frame.
    DecodeResult Apply(const protocol::ScreenUpdateGeometry& geometry,
                       std::span<const uint8_t> payload);
    const FrameBuffer& Frame() const { return frame_; }

  private:
    static size_t Index(ScreenUser user) { return user == ScreenUser::Window ? 0 : 1; }
    // Sends SetColorDepth when the users' depth differs from the Host's.
    void FollowDepth();

    ScreenLink& link_;
    std::array<bool, 2> users_{};
    uint8_t window_depth_ = kHostChoosesDepthCode;
    uint8_t host_depth_ = kHostChoosesDepthCode;  // what the Host was last asked for
    FrameBuffer frame_;
    ScreenDecoder decoder_;
};

// The screen window's link when its stream is shared: StopScreen and the
// depth go through the stream, everything else straight to the Host.
class WindowStreamLink : public ScreenLink {
  public:
    WindowStreamLink(ScreenLink& host, SharedScreenStream& stream) : host_(host), stream_(stream) {}

    void SendInputEvents(std::span<uint8_t> payload) override { host_.SendInputEvents(payload); }
    void SendCommand(uint16_t type) override;
    void SendColorDepth(uint8_t code) override { stream_.WindowChoseDepth(code); }

  private:
    ScreenLink& host_;
    SharedScreenStream& stream_;
};

}  // namespace qvn::admin
