// The end of the session for a Host that runs as an application: SIGTERM is
// a shutdown of the computer, SIGHUP a log-off, each handed to the handler
// window as WM_ENDSESSION. SIGINT (Ctrl+C in a terminal) stops the Host as
// WM_HOST_QUIT does.
//
//   SessionSignals signals(window);  // while it lives the signals become messages
#pragma once

#include <QSocketNotifier>

#include <memory>

#include "common/platform/unique_descriptor.h"
#include "host/app/handler_window.h"

namespace qvn::host {

class SessionSignals {
  public:
    explicit SessionSignals(HandlerWindow& window);
    // Restores the default handling.
    ~SessionSignals();
    SessionSignals(const SessionSignals&) = delete;
    SessionSignals& operator=(const SessionSignals&) = delete;

  private:
    void Deliver();

    HandlerWindow& window_;
    platform::UniqueDescriptor read_end_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace qvn::host
