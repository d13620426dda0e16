// Hands a ScreenUpdate from the connection thread to the owner's thread,
// where it is decoded into the screen window's frame, while the connection
// waits. Neither side ever waits for the other under a lock the other needs:
// the owner's side never waits at all, and the connection's wait ends as soon
// as the band is applied, the screen is detached (window closed) or the
// connection is interrupted (stop, destroy), so closing the window or ending
// the program while a band waits cannot deadlock.
//
//   // Owner: when the window opens
//   hand_off.Attach(sink);  // sink->OnBandWaiting() posts an event whose handler calls
//   hand_off.ApplyPending([&](auto& geometry, auto payload) { return decoder.Apply(...).applied;
//   });
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "common/protocol/message_header.h"

namespace qvn::admin {

// The owner's side of a connection's screen: a window (Qt) or a frame
// (qvnctl). Keep it a small object that only posts: its last reference may
// be dropped on the connection thread.
class ScreenSink {
  public:
    virtual ~ScreenSink() = default;
    // Called on the connection thread when a band waits: arrange for
    // ApplyPending on the owner's thread (post an event), or call it now.
    virtual void OnBandWaiting() = 0;
};

// Decodes one band into the screen; false when it is damaged.
using ScreenApply =
    std::function<bool(const protocol::ScreenUpdateGeometry&, std::span<const uint8_t>)>;

class ScreenHandOff {
  public:
    enum class Outcome {
        Applied,
        Refused,      // the band did not decode: the connection ends ("d2")
        NoScreen,     // no screen attached, or it was detached meanwhile: dropped
        Interrupted,  // the connection is stopping
    };

    // Owner's side.
    void Attach(std::shared_ptr<ScreenSink> sink);
    // The screen is gone: a waiting Offer returns NoScreen at once, later ones
    // are dropped. True when a screen was attached.
    bool Detach();
    bool Attached() const;
    // Applies the waiting band, if any, through `apply`.
    void ApplyPending(const ScreenApply& apply);

    // Connection's side: offers one band and waits until it is applied, the
    // screen is detached or Interrupt is called.
    Outcome Offer(const protocol::ScreenUpdateGeometry& geometry, std::span<const uint8_t> payload);
    // Ends every present and future wait (the connection stops).
    void Interrupt();

  private:
    mutable std::mutex lock_;  // guards everything below
    std::condition_variable settled_;
    std::shared_ptr<ScreenSink> sink_;
    bool interrupted_ = false;
    bool pending_ = false;
    protocol::ScreenUpdateGeometry pending_geometry_{};
    std::span<const uint8_t> pending_payload_;
    std::optional<bool> applied_;
};

}  // namespace qvn::admin
