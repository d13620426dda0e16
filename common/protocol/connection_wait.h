// Waiting of a connection thread: until its socket has input, its keep-alive
// deadline has come, or its owner raised the stop signal, whichever is first.
//
//   qvn::protocol::StopSignal stop;  // the owner calls stop.Raise() to end the thread
//   auto woke = qvn::protocol::WaitForReadable(socket_fd, stop, deadline_ms, clock_ms);
#pragma once

#include <cstdint>
#include <optional>

namespace qvn::protocol {

// A signal that wakes a waiting connection thread at once; it stays raised.
class StopSignal {
  public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    void Raise();
    bool Raised() const;
    int WaitDescriptor() const { return event_fd_; }

  private:
    int event_fd_;
};

enum class WaitResult {
    Readable,  // input, end of stream or a socket error: read to find out
    DeadlineReached,
    Stopped,
    Failed,  // poll itself failed
};

// Waits until the given clock reaches deadline_ms (forever when empty).
WaitResult WaitForReadable(int socket_fd, const StopSignal& stop,
                           std::optional<int64_t> deadline_ms, int64_t now_ms);

}  // namespace qvn::protocol
