// Messages that other threads hand a connection to send, kept in order until
// the connection's own thread writes them: the thread that sends (the
// Admin's interface) never waits for a Host that has stopped reading. The
// queue is bounded; a message that would take it past its limit is refused
// as Full (one larger than the whole limit as TooLarge), and a closed queue
// refuses everything.
//
//   OutgoingQueue queue;
//   if (queue.Push(protocol::kTypeStartScreen, {}, false) == OutgoingQueue::Pushed::Queued) {
//       /* wake the connection's thread */
//   }
//   for (OutgoingMessage& message : queue.TakeAll()) { /* send it, then wipe it */ }
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "common/protocol/message_header.h"

namespace qvn::admin {

// Far more than the commands and input of any burst: a Host that leaves this
// much unread has stopped reading.
inline constexpr size_t kOutgoingQueueLimit = size_t(1) << 20;

struct OutgoingMessage {
    protocol::HeaderBytes header{};  // in clear; the sender enciphers it
    std::vector<uint8_t> payload;
    bool encipher_payload = false;
};

// Input may hold typed text: a payload is wiped once sent or dropped.
void WipeQueuedPayload(OutgoingMessage& message);

class OutgoingQueue {
  public:
    enum class Pushed { Queued, TooLarge, Full, Closed };

    explicit OutgoingQueue(size_t limit_octets = kOutgoingQueueLimit);
    ~OutgoingQueue();  // wipes what was never sent
    OutgoingQueue(const OutgoingQueue&) = delete;
    OutgoingQueue& operator=(const OutgoingQueue&) = delete;

    // Copies the message in (header built here) unless it does not fit.
    Pushed Push(uint16_t type, std::span<const uint8_t> payload, bool encipher_payload);

    // Everything queued so far, oldest first; also after Close.
    std::vector<OutgoingMessage> TakeAll();

    // Refuses every later Push.
    void Close();

  private:
    const size_t limit_octets_;
    std::mutex lock_;  // guards messages_, queued_octets_ and closed_
    std::vector<OutgoingMessage> messages_;
    size_t queued_octets_ = 0;
    bool closed_ = false;
};

}  // namespace qvn::admin
