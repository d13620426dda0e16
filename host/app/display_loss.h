// Losing the X display ends an application-mode Host's session as a log-off.
// Qt ends the process on its own (exit) when its connection to the display
// breaks; this catches that exit on the event loop's thread, where it
// happens, lets the handler window log the log-off and shut the Host down,
// and ends the process with 0.
//
//   DisplayLossWatch watch([&window] { window.EndSessionOnDisplayLoss(); });
//   window.RunMessageLoop();  // a broken display ends here, cleanly
#pragma once

#include <functional>

namespace qvn::host {

class DisplayLossWatch {
  public:
    // Watches while it lives; `end_session` runs at most once.
    explicit DisplayLossWatch(std::function<void()> end_session);
    ~DisplayLossWatch();
    DisplayLossWatch(const DisplayLossWatch&) = delete;
    DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;
};

}  // namespace qvn::host
