// What every connection of the Host reads and reaches: the settings of this
// run, the IP filter, the time-outs, the run mode, the screen devices and the
// way to the handler window. The owner keeps it alive and unchanged for as
// long as any connection or listener exists.
//
//   ConnectionEnvironment environment{settings, filters, HostTimeouts(0), false, devices, post};
//   TClientHandler_RX_Thrd connection(std::move(socket), "10.0.0.7", environment, list);
#pragma once

#include <functional>
#include <optional>

#include "common/protocol/keep_alive.h"
#include "host/connection/authentication_lockout.h"
#include "host/connection/host_window_messages.h"
#include "host/connection/screen_devices.h"
#include "host/settings/ip_filter.h"
#include "host/settings/registry_settings.h"

namespace qvn::host {

// Time from accept within which a console must authenticate, whatever the
// time-out setting says and however slowly its octets arrive.
inline constexpr int64_t kAuthenticationTimeLimitMs = 30000;

// Queues a message for the handler window; safe from any thread.
using HandlerWindowPoster = std::function<void(const WindowMessage& message)>;

struct ConnectionEnvironment {
    const TRegistrySettings& settings;
    const std::optional<IPFilterList>& ip_filters;
    protocol::ConnectionTimeouts timeouts;
    bool RunningAsService = false;
    ScreenDevices& devices;
    HandlerWindowPoster post_to_handler_window;
    int64_t authentication_limit_ms = kAuthenticationTimeLimitMs;
    // Outlives restarts of the Host; none in tests that do not need it.
    AuthenticationLockout* lockout = nullptr;
};

}  // namespace qvn::host
