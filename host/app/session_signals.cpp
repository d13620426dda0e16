#include "host/app/session_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace qvn::host {
namespace {

constexpr int kSessionSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The write end of the pipe that carries signal numbers to the event loop;
// a signal handler may only write to it.
int signal_pipe_write_end = -1;

void ForwardSignal(int signal_number) {
    const int saved_errno = errno;
    const unsigned char number = static_cast<unsigned char>(signal_number);
    [[maybe_unused]] const ssize_t written = write(signal_pipe_write_end, &number, 1);
    errno = saved_errno;
}

WindowMessage MessageOfSignal(int signal_number) {
    switch (signal_number) {
        case SIGHUP:
            return {WM_ENDSESSION, 1, ENDSESSION_LOGOFF};
        case SIGTERM:
            return {WM_ENDSESSION, 1, 0};
        default:
            return {WM_HOST_QUIT, 0, 0};
    }
}

}  // namespace

SessionSignals::SessionSignals(HandlerWindow& window) : window_(window) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    read_end_.Reset(ends[0]);
    signal_pipe_write_end = ends[1];
    notifier_ = std::make_unique<QSocketNotifier>(ends[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Deliver(); });
    struct sigaction action = {};
    action.sa_handler = ForwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal_number : kSessionSignals) {
        sigaction(signal_number, &action, nullptr);
    }
}

SessionSignals::~SessionSignals() {
    for (const int signal_number : kSessionSignals) {
        signal(signal_number, SIG_DFL);
    }
    if (signal_pipe_write_end >= 0) {
        close(signal_pipe_write_end);
        signal_pipe_write_end = -1;
    }
}

void SessionSignals::Deliver() {
    unsigned char number = 0;
    while (read(read_end_.get(), &number, 1) == 1) {
        window_.Post(MessageOfSignal(number));
    }
}

}  // namespace qvn::host
