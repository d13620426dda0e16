// The send operation of one connection: under the connection's send lock the
// header and the payload are enciphered with the send key (one cipher call
// each, when asked) and then written out completely. Every thread that writes
// to the connection goes through one MessageSender, so the order of cipher
// calls equals the order of octets on the socket.
//
//   qvn::protocol::MessageSender sender(socket_fd);
//   sender.SendParts(header, payload, true, true);  // header and payload in one sendmsg
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

#include "common/crypto_lib/link_cipher.h"
#include "common/protocol/control_frame.h"
#include "common/protocol/message_header.h"

namespace qvn::protocol {

// errno_value 0 when every octet went out (or the connection is being torn
// down, when the rest counts as written).
struct SendResult {
    bool succeeded = true;
    int errno_value = 0;
};

class MessageSender {
  public:
    // The socket stays owned by the caller; it must outlive the sender.
    explicit MessageSender(int socket_fd);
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
    // shut down in both directions so that a write blocked on a full buffer
    // returns at once.
    void BeginTeardown();

  private:
    SendResult WriteAll(std::span<const uint8_t> header, std::span<const uint8_t> payload);

    const int socket_fd_;
    std::atomic<bool> tearing_down_ = false;
    std::mutex send_lock_;  // guards send_key_ and the socket's writes
    crypto_lib::LinkCipherState send_key_ = crypto_lib::kInitialLinkKey;
};

}  // namespace qvn::protocol
