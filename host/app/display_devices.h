// The screen devices of a Host that has an X display: the screen scanner
// over X11 capture and the XTest input injector, one of each per connection.
//
//   DisplayScreenDevices devices;  // used when DisplayAvailable()
//   auto scanner = devices.StartScanner(2, send_band);
#pragma once

#include "host/connection/screen_devices.h"
#include "host/input/input_injector.h"

namespace qvn::host {

// True when $DISPLAY names an X server that accepts a connection now.
bool DisplayAvailable();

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
