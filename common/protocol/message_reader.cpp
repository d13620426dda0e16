/*
 * Reassembles units from a non-blocking socket or from octets the caller supplies. Each call fills
 * only what the current header or payload still lacks, and Advance decides when that unit is
 * whole. A completed header is first matched as a control frame. Otherwise it is deciphered in
 * place, checked, and then either delivered at once when its size is 0 or followed by a payload
 * buffer of exactly the announced size. AwaitHeader returns the reader to the start of a header
 * after every delivered or rejected unit.
 */
#include "common/protocol/message_reader.h"

#include <string.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "common/platform/socket_error_codes.h"

namespace qvn::protocol {

MessageReader::MessageReader(ProtocolRole receiver) : receiver_(receiver) {}

MessageReader::~MessageReader() {
    // explicit_bzero wipes the key state in a way the compiler may not remove as a dead store.
    explicit_bzero(receive_key_.data(), receive_key_.size());
}

ReadEvent MessageReader::ReceiveFrom(int socket_fd, bool authenticated) {
    const std::span<uint8_t> space = WantedSpace();
    // MSG_DONTWAIT keeps this call from waiting even on a blocking socket. Asking for only
    // WantedSpace leaves any octets of the next unit in the socket.
    const ssize_t received = recv(socket_fd, space.data(), space.size(), MSG_DONTWAIT);
    if (received > 0) {
        return Advance(size_t(received), authenticated);
    }
    ReadEvent event;
    // No data yet, or an interrupted call, is not a failure: the event stays Pending with
    // bytes_received 0.
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return event;
    }
    event.status = ReadStatus::SocketFailed;
    // A return of 0 means the peer closed. In that case the failure keeps its zero codes.
    if (received < 0) {
        event.failure = {errno, platform::WinsockErrorCode(errno)};
    }
    return event;
}

ReadEvent MessageReader::Take(std::span<const uint8_t> octets, bool authenticated) {
    const std::span<uint8_t> space = WantedSpace();
    const size_t count = std::min(space.size(), octets.size());
    // This branch is reached only for empty input. WantedSpace is never empty, because a payload
    // is awaited only when its size is above 0.
    if (count == 0) {
        return {};
    }
    memcpy(space.data(), octets.data(), count);
    return Advance(count, authenticated);
}

bool MessageReader::MessageInProgress() const {
    // filled_ above 0 covers a partial header. reading_payload_ also covers a payload before its
    // first octet arrives.
    return reading_payload_ || filled_ > 0;
}

void MessageReader::DecipherPayload(std::span<uint8_t> payload) {
    // Payloads never exceed kMaxPayloadSize, well inside the cipher's count.
    crypto_lib::DecryptStream64(payload.data(), payload.data(), int32_t(payload.size()),
                                receive_key_);
}

void MessageReader::SetReceiveKey(const crypto_lib::LinkCipherState& key) {
    receive_key_ = key;
}

std::span<uint8_t> MessageReader::WantedSpace() {
    if (reading_payload_) {
        return std::span(current_.payload).subspan(filled_);
    }
    return std::span(current_.header_octets).subspan(filled_);
}

ReadEvent MessageReader::Advance(size_t count, bool authenticated) {
    filled_ += count;
    ReadEvent event;
    // The target is 24 octets while reading a header and the announced size while reading a
    // payload. For example, after a header announcing 8, eight more octets complete the message.
    if (filled_ == (reading_payload_ ? current_.payload.size() : kMessageHeaderSize)) {
        if (reading_payload_) {
            event.status = ReadStatus::MessageReceived;
            event.message = std::move(current_);
            AwaitHeader();
        } else {
            event = CompleteHeader(authenticated);
        }
    }
    // This is set on every path, so the caller can move its input past exactly the octets this
    // unit took.
    event.bytes_received = count;
    return event;
}

ReadEvent MessageReader::CompleteHeader(bool authenticated) {
    ReadEvent event;
    // Control frames are matched on the raw octets before deciphering, so they never advance the
    // receive key.
    const std::optional<ControlFrame> frame =
        RecogniseControlFrame(receiver_, current_.header_octets);
    if (frame) {
        event.status = ReadStatus::ControlFrameReceived;
        event.frame = *frame;
        AwaitHeader();
        return event;
    }
    crypto_lib::DecryptStream64(current_.header_octets.data(), current_.header_octets.data(),
                                int32_t(kMessageHeaderSize), receive_key_);
    current_.header = ParseMessageHeader(current_.header_octets);
    std::optional<HeaderRule> broken = CheckHeader(receiver_, current_.header, authenticated);
    // The limit before authentication is applied only when CheckHeader found nothing, so
    // CheckHeader's own rule is the one reported first.
    if (!broken && !authenticated && current_.header.size > longest_before_auth_) {
        broken = HeaderRule::SizeWithinLimit;
    }
    if (broken) {
        event.status = ReadStatus::HeaderRejected;
        event.rejected_rule = *broken;
        AwaitHeader();
        return event;
    }
    // A zero-size message is delivered at once, with an empty payload, and the reader never enters
    // the payload state.
    if (current_.header.size == 0) {
        event.status = ReadStatus::MessageReceived;
        event.message = std::move(current_);
        AwaitHeader();
        return event;
    }
    // Only a header that passed the check, and so announces at most
    // kMaxPayloadSize octets (or the limit before authentication), gets a
    // payload buffer.
    current_.payload.assign(current_.header.size, 0);
    reading_payload_ = true;
    filled_ = 0;
    return event;
}

void MessageReader::AwaitHeader() {
    // Resetting current_ also puts a message that was just moved from back into a known empty
    // state.
    current_ = ReceivedMessage{};
    reading_payload_ = false;
    filled_ = 0;
}

}  // namespace qvn::protocol
