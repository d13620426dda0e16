#include "common/protocol/message_sender.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

#include "common/protocol/keep_alive.h"

namespace qvn::protocol {
namespace {

// The longest single wait for room before the write is tried again.
constexpr int64_t kLongestSliceMs = 1000;

}  // namespace

MessageSender::MessageSender(int socket_fd, std::optional<int64_t> stall_limit_ms,
                             const StopSignal* stop)
    : socket_fd_(socket_fd), stall_limit_ms_(stall_limit_ms), stop_(stop) {
    // Every unit goes out whole in one sendmsg. Nagle's algorithm would only
    // hold a unit back until the peer acknowledged the one before, which a
    // peer that sends nothing back does after its delayed-ACK time (40 ms
    // on Linux): screen bands and input events would wait for it. Other
    // sockets (a socket pair) have no such option; nothing to do then.
    const int on = 1;
    setsockopt(socket_fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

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
    std::unique_lock lock(send_lock_, std::defer_lock);
    if (!AcquireSendLock(lock)) {
        // Nothing was enciphered or written: the stream is still whole.
        return {false, ETIMEDOUT};
    }
    if (tearing_down_) {
        return {};
    }
    if (failed_errno_ != 0) {
        return {false, failed_errno_};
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

bool MessageSender::AcquireSendLock(std::unique_lock<std::timed_mutex>& lock) const {
    // The holder's own waits end within the limit or at the stop signal, so
    // an unlimited wait here still ends when the connection does.
    if (!stall_limit_ms_) {
        lock.lock();
        return true;
    }
    return lock.try_lock_for(std::chrono::milliseconds(*stall_limit_ms_));
}

SendResult MessageSender::WriteAll(std::span<const uint8_t> header,
                                   std::span<const uint8_t> payload) {
    iovec parts[2] = {{const_cast<uint8_t*>(header.data()), header.size()},
                      {const_cast<uint8_t*>(payload.data()), payload.size()}};
    iovec* pending = parts;
    size_t pending_count = payload.empty() ? 1 : 2;
    int64_t last_progress_ms = SteadyClockMilliseconds();
    while (pending_count > 0) {
        if (tearing_down_) {
            return {};
        }
        msghdr message{};
        message.msg_iov = pending;
        message.msg_iovlen = pending_count;
        // MSG_DONTWAIT: the socket itself stays blocking; a full buffer is
        // waited for below, where the limit and the stop signal apply.
        // MSG_NOSIGNAL: a peer that vanished gives EPIPE, never SIGPIPE.
        const ssize_t written = sendmsg(socket_fd_, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            switch (WaitForRoom(last_progress_ms)) {
                case RoomWait::Room:
                    continue;
                case RoomWait::Stopped:
                    tearing_down_ = true;
                    return {};
                case RoomWait::TimedOut:
                    stalled_ = true;
                    return Fail(ETIMEDOUT);
                case RoomWait::Failed:
                    return Fail(errno);
            }
        }
        if (written <= 0) {
            if (tearing_down_) {
                return {};
            }
            return Fail(written < 0 ? errno : EPIPE);
        }
        last_progress_ms = SteadyClockMilliseconds();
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

MessageSender::RoomWait MessageSender::WaitForRoom(int64_t last_progress_ms) const {
    int timeout = -1;
    if (stall_limit_ms_) {
        const int64_t left = last_progress_ms + *stall_limit_ms_ - SteadyClockMilliseconds();
        if (left <= 0) {
            return RoomWait::TimedOut;
        }
        // The socket reports room only once a good part of its buffer is
        // free; a peer that reads slowly frees less in a while. Trying the
        // write again every slice counts every octet it takes as progress.
        const int64_t slice = std::clamp<int64_t>(*stall_limit_ms_ / 10, 1, kLongestSliceMs);
        timeout = int(std::min(left, slice));
    }
    // poll ignores a negative descriptor: without a stop signal only the
    // socket wakes the wait (a teardown reports it writable or hung up).
    pollfd watch[2] = {{socket_fd_, POLLOUT, 0},
                       {stop_ != nullptr ? stop_->WaitDescriptor() : -1, POLLIN, 0}};
    const int ready = poll(watch, 2, timeout);
    if (ready < 0 && errno != EINTR) {
        return RoomWait::Failed;
    }
    if (ready > 0 && watch[1].revents != 0) {
        return RoomWait::Stopped;
    }
    // The next write tells whether the socket took octets or failed; the
    // next wait whether the limit has passed.
    return RoomWait::Room;
}

SendResult MessageSender::Fail(int errno_value) {
    failed_errno_ = errno_value;
    return {false, errno_value};
}

}  // namespace qvn::protocol
