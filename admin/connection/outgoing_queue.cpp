/*
 * Implements the bounded, mutex-guarded queue. Push copies a message in with a freshly built
 * header and counts its header plus payload octets against the limit. TakeAll hands over every
 * message and resets that count. Close only stops later pushes.
 */
#include "admin/connection/outgoing_queue.h"

#include <string.h>

#include <utility>

namespace qvn::admin {

void WipeQueuedPayload(OutgoingMessage& message) {
    if (!message.payload.empty()) {
        explicit_bzero(message.payload.data(), message.payload.size());
    }
}

OutgoingQueue::OutgoingQueue(size_t limit_octets) : limit_octets_(limit_octets) {}

OutgoingQueue::~OutgoingQueue() {
    for (OutgoingMessage& message : messages_) {
        WipeQueuedPayload(message);
    }
}

OutgoingQueue::Pushed OutgoingQueue::Push(uint16_t type, std::span<const uint8_t> payload,
                                          bool encipher_payload) {
    // Checked before locking: a message larger than the whole limit can never fit, so it gets
    // TooLarge even on a closed queue.
    const size_t octets = protocol::kMessageHeaderSize + payload.size();
    if (octets > limit_octets_) {
        return Pushed::TooLarge;
    }
    std::lock_guard guard(lock_);
    if (closed_) {
        return Pushed::Closed;
    }
    // Written as a subtraction so the sum cannot overflow; queued_octets_ never exceeds the limit.
    if (octets > limit_octets_ - queued_octets_) {
        return Pushed::Full;
    }
    messages_.push_back({protocol::BuildMessageHeader(type, static_cast<uint32_t>(payload.size())),
                         std::vector<uint8_t>(payload.begin(), payload.end()), encipher_payload});
    queued_octets_ += octets;
    return Pushed::Queued;
}

std::vector<OutgoingMessage> OutgoingQueue::TakeAll() {
    std::lock_guard guard(lock_);
    queued_octets_ = 0;
    return std::exchange(messages_, {});
}

void OutgoingQueue::Close() {
    std::lock_guard guard(lock_);
    closed_ = true;
}

}  // namespace qvn::admin
