/*
 * Counts one Host's screen stream between two users, the screen window and the overview, and keeps
 * the Host's colour depth in step. Join and Leave send StartScreen on the first join and
 * StopScreen on the last leave. After each change, FollowDepth asks for the window's depth while
 * the window is in, otherwise the overview's 16 bits. WindowStreamLink routes the window's own
 * StopScreen and depth requests through the stream, so the window's session runs unchanged on a
 * shared stream.
 */
#include "admin/overview/shared_screen_stream.h"

#include "common/protocol/message_header.h"

namespace qvn::admin {

bool SharedScreenStream::Join(ScreenUser user) {
    if (Uses(user)) {
        return false;
    }
    // This is read before the user is marked, because afterwards Streaming would always be true.
    const bool starts = !Streaming();
    users_[Index(user)] = true;
    if (user == ScreenUser::Window) {
        // A joining window drops any earlier menu choice and lets the Host choose again.
        window_depth_ = kHostChoosesDepthCode;
    }
    if (starts) {
        // A new scanner on the Host chooses its depth itself.
        host_depth_ = kHostChoosesDepthCode;
        link_.SendCommand(protocol::kTypeStartScreen);
    }
    FollowDepth();
    return starts;
}

bool SharedScreenStream::Leave(ScreenUser user) {
    if (!Uses(user)) {
        return false;
    }
    users_[Index(user)] = false;
    // Another user remains, and the depth may fall back: to 16 bits, for example, when the window
    // leaves the overview alone.
    if (Streaming()) {
        FollowDepth();
        return false;
    }
    // No SetColorDepth goes out when the stream stops.
    link_.SendCommand(protocol::kTypeStopScreen);
    return true;
}

void SharedScreenStream::WindowChoseDepth(uint8_t code) {
    window_depth_ = code;
    // The menu's choice always goes out: choosing again restarts the capture.
    if (Streaming()) {
        // Recording the sent code keeps FollowDepth from sending it again later. Before the stream
        // runs, the choice is only stored, and a later Join by the window resets it.
        host_depth_ = code;
        link_.SendColorDepth(code);
    }
}

void SharedScreenStream::FollowDepth() {
    const uint8_t wanted = Uses(ScreenUser::Window) ? window_depth_ : kOverviewDepthCode;
    // Nothing is sent when the Host already has the wanted depth, so a window-first join by the
    // overview sends no depth.
    if (wanted != host_depth_) {
        host_depth_ = wanted;
        link_.SendColorDepth(wanted);
    }
}

DecodeResult SharedScreenStream::Apply(const protocol::ScreenUpdateGeometry& geometry,
                                       std::span<const uint8_t> payload) {
    return decoder_.Apply(geometry, payload, frame_);
}

void WindowStreamLink::SendCommand(uint16_t type) {
    // When the window closes its session, it only leaves the shared stream; the Host gets
    // StopScreen just when the overview is not in.
    if (type == protocol::kTypeStopScreen) {
        stream_.Leave(ScreenUser::Window);
        return;
    }
    host_.SendCommand(type);
}

}  // namespace qvn::admin
