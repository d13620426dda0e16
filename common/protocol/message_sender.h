// The send operation of one connection: under the connection's send lock the
// header and the payload are enciphered with the send key (one cipher call
// each, when asked) and then written out completely. Every thread that writes
// to the connection goes through one MessageSender, so the order of cipher
// calls equals the order of octets on the socket.
//
// The socket stays blocking for everyone else; the sender writes without
// waiting and, while the peer's buffer is full, waits for room with poll. With
// a stall limit a peer that takes no octet for that long fails the send, and
// no thread waits longer than the limit for the send lock, so a console that
// stops reading cannot pin the threads of its connection.
//
//   qvn::protocol::MessageSender sender(socket_fd, timeouts.SilenceLimitMs(), &stop);
//   sender.SendParts(header, payload, true, true);  // header and payload in one sendmsg
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>

#include "common/crypto_lib/link_cipher.h"
#include "common/protocol/connection_wait.h"
#include "common/protocol/control_frame.h"
#include "common/protocol/message_header.h"

namespace qvn::protocol {

// errno_value 0 when every octet went out (or the connection is being torn
// down, when the rest counts as written). ETIMEDOUT: the peer took nothing,
// or the send lock stayed taken, for the whole stall limit.
struct SendResult {
    bool succeeded = true;
    int errno_value = 0;
};

class MessageSender {
  public:
    // The socket stays owned by the caller; it and `stop` must outlive the
    // sender. stall_limit_ms empty: wait for room as long as it takes. A
    // raised `stop` ends every wait at once, as a teardown does.
    explicit MessageSender(int socket_fd, std::optional<int64_t> stall_limit_ms = std::nullopt,
                           const StopSignal* stop = nullptr);
    ~MessageSender();
    MessageSender(const MessageSender&) = delete;
    MessageSender& operator=(const MessageSender&) = delete;

    // message: a 24-octet header followed by its payload, enciphered in place
    // as asked. Control frames go through with both flags off.
    SendResult Send(std::span<uint8_t> message, bool encipher_header, bool encipher_payload);

    // The same octets on the wire from two buffers, written with one sendmsg
    // per attempt so that Nagle's algorithm never holds a lone header back.
    SendResult SendParts(HeaderSpan header, std::span<uint8_t> payload, bool encipher_header,
                         bool encipher_payload);

    SendResult SendControlFrame(ControlFrame frame);

    // After authentication both ends key the link with the challenge bytes.
    void SetSendKey(const crypto_lib::LinkCipherState& key);

    // From now on sends stop early and report success, and the socket is
    // shut down in both directions so that a send waiting for room returns
    // at once.
    void BeginTeardown();

    // True once a send gave up because the peer took nothing for the stall
    // limit. The stream may end inside a message, so every later send fails
    // at once; the connection is as dead as a silent one.
    bool Stalled() const { return stalled_.load(); }

  private:
    bool AcquireSendLock(std::unique_lock<std::timed_mutex>& lock) const;
    SendResult WriteAll(std::span<const uint8_t> header, std::span<const uint8_t> payload);
    // Waits until the socket takes octets again, the stop signal is raised,
    // the stall limit has passed since the last progress, or poll fails.
    enum class RoomWait { Room, Stopped, TimedOut, Failed };
    RoomWait WaitForRoom(int64_t last_progress_ms) const;
    SendResult Fail(int errno_value);

    const int socket_fd_;
    const std::optional<int64_t> stall_limit_ms_;
    const StopSignal* const stop_;
    std::atomic<bool> tearing_down_ = false;
    std::atomic<bool> stalled_ = false;
    std::timed_mutex send_lock_;  // guards send_key_, failed_errno_ and the socket's writes
    crypto_lib::LinkCipherState send_key_ = crypto_lib::kInitialLinkKey;
    int failed_errno_ = 0;  // the first failed write's; later sends fail with it
};

}  // namespace qvn::protocol
