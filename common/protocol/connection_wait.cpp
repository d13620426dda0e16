/*
 * Builds the stop signal on a non-blocking eventfd and waits with one poll over that eventfd and
 * the socket. Nothing reads the eventfd, so once raised the signal stays raised, and each later
 * wait whose poll succeeds returns Stopped at once. WaitForReadable turns the caller's deadline
 * and clock reading into the poll timeout.
 */
#include "common/protocol/connection_wait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace qvn::protocol {

// A failed eventfd leaves -1, which WaitForReadable reports as Failed.
StopSignal::StopSignal() : event_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::~StopSignal() {
    if (event_fd_ >= 0) {
        close(event_fd_);
    }
}

void StopSignal::Raise() {
    const uint64_t one = 1;
    // A full counter is still readable: the signal stays raised either way.
    [[maybe_unused]] const ssize_t written = write(event_fd_, &one, sizeof(one));
}

// A zero timeout makes this a check without waiting; the counter is not read, so the signal stays
// raised.
bool StopSignal::Raised() const {
    pollfd watch = {event_fd_, POLLIN, 0};
    return poll(&watch, 1, 0) > 0 && (watch.revents & POLLIN) != 0;
}

WaitResult WaitForReadable(int socket_fd, const StopSignal& stop,
                           std::optional<int64_t> deadline_ms, int64_t now_ms) {
    if (stop.WaitDescriptor() < 0) {
        return WaitResult::Failed;
    }
    int timeout = -1;
    if (deadline_ms) {
        // Deadline minus now, clamped into poll's int range: deadline 95 at now 100 gives 0 and an
        // immediate return; without a deadline the timeout stays -1 and poll waits forever.
        timeout = int(std::clamp<int64_t>(*deadline_ms - now_ms, 0, INT_MAX));
    }
    pollfd watch[2] = {{stop.WaitDescriptor(), POLLIN, 0}, {socket_fd, POLLIN, 0}};
    const int ready = poll(watch, 2, timeout);
    if (ready < 0) {
        // A signal only shortens the wait: the caller checks its deadline and waits again.
        return errno == EINTR ? WaitResult::DeadlineReached : WaitResult::Failed;
    }
    // The stop signal is checked before the socket, so it wins even while input waits; any event,
    // POLLERR or POLLHUP included, counts.
    if (watch[0].revents != 0) {
        return WaitResult::Stopped;
    }
    if (watch[1].revents != 0) {
        return WaitResult::Readable;
    }
    // No descriptor had an event, so the timeout ran out.
    return WaitResult::DeadlineReached;
}

}  // namespace qvn::protocol
