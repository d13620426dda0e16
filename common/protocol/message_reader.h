// Header-first reading of one direction of a connection: exactly 24 octets,
// classified as a control frame or deciphered and checked as a header, then
// exactly the announced payload. Partial input is kept until a unit is whole.
// The reader never waits: the connection thread polls the socket (bounded by
// its keep-alive deadline and its stop signal) and calls ReceiveFrom.
//
//   qvn::protocol::MessageReader reader(qvn::protocol::ProtocolRole::Host);
//   qvn::protocol::ReadEvent event = reader.ReceiveFrom(socket_fd, authenticated);
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/crypto_lib/link_cipher.h"
#include "common/protocol/control_frame.h"
#include "common/protocol/header_check.h"
#include "common/protocol/message_header.h"
#include "common/protocol/protocol_role.h"

namespace qvn::protocol {

enum class ReadStatus {
    Pending,               // the unit is not complete yet, or nothing was there
    ControlFrameReceived,  // frame holds it
    MessageReceived,       // message holds it
    HeaderRejected,        // rejected_rule holds the rule broken: reason "d2"
    SocketFailed,          // failure holds why
};

// A failed read: errno_value 0 and winsock_code 0 when the peer closed.
struct SocketFailure {
    int errno_value = 0;
    int winsock_code = 0;
};

struct ReceivedMessage {
    HeaderBytes header_octets{};  // deciphered; a ScreenUpdate's geometry is here
    MessageHeader header{};
    std::vector<uint8_t> payload;  // as received: enciphered payloads need DecipherPayload
};

struct ReadEvent {
    ReadStatus status = ReadStatus::Pending;
    size_t bytes_received = 0;  // any octets restart the keep-alive silence clock
    ControlFrame frame = ControlFrame::CloseNotice;
    HeaderRule rejected_rule = HeaderRule::CopiesMatch;
    SocketFailure failure;
    ReceivedMessage message;
};

class MessageReader {
  public:
    explicit MessageReader(ProtocolRole receiver);
    ~MessageReader();
    MessageReader(const MessageReader&) = delete;
    MessageReader& operator=(const MessageReader&) = delete;

    // One recv() without waiting of at most the octets the current unit lacks.
    ReadEvent ReceiveFrom(int socket_fd, bool authenticated);

    // The same for octets already at hand; bytes_received tells how many the
    // current unit took (never more than it lacked).
    ReadEvent Take(std::span<const uint8_t> octets, bool authenticated);

    // Part of a header or of a payload has arrived and the rest is awaited.
    bool MessageInProgress() const;

    // A header has passed its check and its payload is awaited.
    bool AwaitingPayload() const { return reading_payload_; }

    // Before authentication a header announcing more than `longest` octets
    // is rejected like any broken header, before its payload is allocated.
    void LimitPayloadBeforeAuthentication(size_t longest) { longest_before_auth_ = longest; }

    // Deciphers an enciphered payload with the receive key. The sender's
    // payload calls must be matched one for one, or the next header fails.
    void DecipherPayload(std::span<uint8_t> payload);

    // After authentication both ends key the link with the challenge bytes.
    void SetReceiveKey(const crypto_lib::LinkCipherState& key);

  private:
    std::span<uint8_t> WantedSpace();
    ReadEvent Advance(size_t count, bool authenticated);
    ReadEvent CompleteHeader(bool authenticated);
    void AwaitHeader();

    const ProtocolRole receiver_;
    crypto_lib::LinkCipherState receive_key_ = crypto_lib::kInitialLinkKey;
    size_t longest_before_auth_ = kMaxPayloadSize;
    bool reading_payload_ = false;
    size_t filled_ = 0;  // octets of the current unit received so far
    ReceivedMessage current_;
};

}  // namespace qvn::protocol
