/*
 * Hooks the termination signals' descriptor into the Qt event loop so that pending signals reach
 * the window on the loop's thread.
 */
#include "host/app/session_signals.h"

namespace qvn::host {

SessionSignals::SessionSignals(TerminationSignals& termination_signals, HandlerWindow& window)
    : termination_signals_(termination_signals), window_(window) {
    // A nonzero error means no notifier is made, so Deliver never runs.
    if (termination_signals_.error() != 0) {
        return;
    }
    notifier_ =
        std::make_unique<QSocketNotifier>(termination_signals_.descriptor(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Deliver(); });
}

void SessionSignals::Deliver() {
    // Drains until TakeSignal yields nothing, so signals arriving before one activation are all
    // handled.
    while (const std::optional<int> signal_number = termination_signals_.TakeSignal()) {
        window_.HandleTerminationSignal(*signal_number);
    }
}

}  // namespace qvn::host
