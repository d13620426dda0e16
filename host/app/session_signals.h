// The termination signals (SIGTERM, SIGHUP, SIGINT) reach the Host through
// TerminationSignals' descriptor, which the event loop watches: each signal
// is handed to the handler window on the loop's thread, never handled inside
// a signal handler.
//
//   TerminationSignals termination_signals;  // first thing in main
//   SessionSignals session_signals(termination_signals, window);  // signals reach the window
#pragma once

#include <QSocketNotifier>

#include <memory>

#include "host/app/handler_window.h"
#include "host/service/service_control.h"

namespace qvn::host {

class SessionSignals {
  public:
    // Watches nothing when the signals' descriptor could not be opened.
    SessionSignals(TerminationSignals& termination_signals, HandlerWindow& window);
    SessionSignals(const SessionSignals&) = delete;
    SessionSignals& operator=(const SessionSignals&) = delete;

  private:
    void Deliver();

    TerminationSignals& termination_signals_;
    HandlerWindow& window_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace qvn::host
