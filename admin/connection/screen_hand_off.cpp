/*
 * Implements the hand-off with one mutex and one condition variable. Offer stores the band as
 * pending, calls the sink's OnBandWaiting outside the lock, then waits. The wait ends when
 * ApplyPending clears pending_, Detach drops the sink, or Interrupt sets interrupted_; each of
 * these notifies settled_.
 */
#include "admin/connection/screen_hand_off.h"

namespace qvn::admin {

void ScreenHandOff::Attach(std::shared_ptr<ScreenSink> sink) {
    std::lock_guard guard(lock_);
    sink_ = std::move(sink);
}

bool ScreenHandOff::Detach() {
    std::shared_ptr<ScreenSink> detached;
    {
        std::lock_guard guard(lock_);
        detached = std::move(sink_);
        // Clearing pending_ lets a waiting Offer finish as NoScreen.
        pending_ = false;
    }
    settled_.notify_all();
    return detached != nullptr;  // released outside the lock
}

bool ScreenHandOff::Attached() const {
    std::lock_guard guard(lock_);
    return sink_ != nullptr;
}

void ScreenHandOff::ApplyPending(const ScreenApply& apply) {
    {
        std::lock_guard guard(lock_);
        if (!pending_ || !sink_) {
            return;
        }
        // The connection waits meanwhile, so the payload stays valid.
        applied_ = apply(pending_geometry_, pending_payload_);
        pending_ = false;
    }
    settled_.notify_all();
}

ScreenHandOff::Outcome ScreenHandOff::Offer(const protocol::ScreenUpdateGeometry& geometry,
                                            std::span<const uint8_t> payload) {
    std::shared_ptr<ScreenSink> sink;
    {
        std::lock_guard guard(lock_);
        if (interrupted_) {
            return Outcome::Interrupted;
        }
        if (!sink_) {
            return Outcome::NoScreen;
        }
        sink = sink_;
        pending_ = true;
        pending_geometry_ = geometry;
        pending_payload_ = payload;
        // Reset so that a result left over from an earlier band is never reported for this one.
        applied_.reset();
    }
    // Called without the lock, because the sink may call ApplyPending at once, and ApplyPending
    // takes the lock.
    sink->OnBandWaiting();
    std::unique_lock guard(lock_);
    settled_.wait(guard, [&] { return !pending_ || !sink_ || interrupted_; });
    pending_ = false;
    pending_payload_ = {};
    // Example: if apply returned false, applied_ holds false and Offer reports Refused; if Detach
    // came first, applied_ is empty and the result is NoScreen.
    if (applied_) {
        return *applied_ ? Outcome::Applied : Outcome::Refused;
    }
    return interrupted_ ? Outcome::Interrupted : Outcome::NoScreen;
}

void ScreenHandOff::Interrupt() {
    {
        std::lock_guard guard(lock_);
        interrupted_ = true;
        pending_ = false;
    }
    settled_.notify_all();
}

}  // namespace qvn::admin
