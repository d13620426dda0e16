/*
 * Turns the stored kind into durations through protocol::ConsoleTimeouts.
 */
#include "admin/settings/timeout_setting.h"

namespace qvn::admin {

protocol::ConnectionTimeouts TimeoutSetting::Current() const {
    return protocol::ConsoleTimeouts(Kind());
}

}  // namespace qvn::admin
