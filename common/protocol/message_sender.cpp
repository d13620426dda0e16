#include "common/protocol/message_sender.h"

#include <string.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>

namespace qvn::protocol {

MessageSender::MessageSender(int socket_fd) : socket_fd_(socket_fd) {}

MessageSender::~MessageSender() {
    explicit_bzero(send_key_.data(), send_key_.size());
}

SendResult MessageSender::Send(std::span<uint8_t> message, bool encipher_header,
                               bool encipher_payload) {
    if (message.size() < kMessageHeaderSize) {
        return {false, EINVAL};
    }
    return SendParts(message.first<kMessageHeaderSize>(), message.subspan(kMessageHeaderSize),
                     encipher_header, encipher_payload);
}

SendResult MessageSender::SendParts(HeaderSpan header, std::span<uint8_t> payload,
                                    bool encipher_header, bool encipher_payload) {
    // The receiver refuses a larger payload; refusing it here keeps the
    // send key in step and the cipher's signed count in range.
    if (payload.size() > kMaxPayloadSize) {
        return {false, EMSGSIZE};
    }
    std::lock_guard lock(send_lock_);
    if (tearing_down_) {
        return {};
    }
    if (encipher_header) {
        crypto_lib::EncryptStream64(header.data(), header.data(), int32_t(header.size()),
                                    send_key_);
    }
    if (encipher_payload) {
        crypto_lib::EncryptStream64(payload.data(), payload.data(), int32_t(payload.size()),
                                    send_key_);
    }
    return WriteAll(header, payload);
}

SendResult MessageSender::SendControlFrame(ControlFrame frame) {
    HeaderBytes unit = MakeControlFrame(frame);
    return SendParts(unit, {}, false, false);
}

void MessageSender::SetSendKey(const crypto_lib::LinkCipherState& key) {
    std::lock_guard lock(send_lock_);
    send_key_ = key;
}

void MessageSender::BeginTeardown() {
    tearing_down_ = true;
    shutdown(socket_fd_, SHUT_RDWR);
}

SendResult MessageSender::WriteAll(std::span<const uint8_t> header,
                                   std::span<const uint8_t> payload) {
    iovec parts[2] = {{const_cast<uint8_t*>(header.data()), header.size()},
                      {const_cast<uint8_t*>(payload.data()), payload.size()}};
    iovec* pending = parts;
    size_t pending_count = payload.empty() ? 1 : 2;
    while (pending_count > 0) {
        if (tearing_down_) {
            return {};
        }
        msghdr message{};
        message.msg_iov = pending;
        message.msg_iovlen = pending_count;
        // MSG_NOSIGNAL: a peer that vanished gives EPIPE, never SIGPIPE.
        const ssize_t written = sendmsg(socket_fd_, &message, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (tearing_down_) {
                return {};
            }
            return {false, written < 0 ? errno : EPIPE};
        }
        // Drop what went out, repeating with the unwritten rest.
        size_t done = size_t(written);
        while (pending_count > 0 && done >= pending->iov_len) {
            done -= pending->iov_len;
            ++pending;
            --pending_count;
        }
        if (pending_count > 0) {
            pending->iov_base = static_cast<uint8_t*>(pending->iov_base) + done;
            pending->iov_len -= done;
        }
    }
    return {};
}

}  // namespace qvn::protocol
