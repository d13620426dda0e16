// The screen devices of the Host: the screen scanner over X11 capture and the
// XTest input injector, one of each per connection. Both open $DISPLAY when a
// console asks for them, and the scanner tries again each second until the
// display answers, so a display that appears later is used.
//
//   DisplayScreenDevices devices;
//   auto scanner = devices.StartScanner(2, send_band);
#pragma once

#include "host/connection/screen_devices.h"
#include "host/input/input_injector.h"

namespace qvn::host {

class DisplayScreenDevices final : public ScreenDevices {
  public:
    // The run mode decides what the console's Ctrl+Alt+Del does: a service
    // locks the sessions, an application injects the three keys.
    explicit DisplayScreenDevices(input::HostRunMode run_mode = input::HostRunMode::Application)
        : run_mode_(run_mode) {}

    std::unique_ptr<ConnectionScanner> StartScanner(uint16_t console_platform,
                                                    ScreenUpdateSender send) override;
    std::unique_ptr<ConnectionInput> OpenInput() override;

  private:
    input::HostRunMode run_mode_;
};

}  // namespace qvn::host
