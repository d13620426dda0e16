// The screen devices of the Host: the screen scanner over X11 capture and the
// XTest input injector, one of each per connection. Capture runs take their
// display connection from one pool of the Host, opened ahead of the first
// console when the display is there; the input opens $DISPLAY when a console
// asks for it. The scanner tries again each second until the display
// answers, so a display that appears later is used.
//
//   DisplayScreenDevices devices;
//   auto scanner = devices.StartScanner(2, send_band);
#pragma once

#include "host/connection/screen_devices.h"
#include "host/input/input_injector.h"
#include "host/screen/screen_source_pool.h"

namespace qvn::host {

class DisplayScreenDevices final : public ScreenDevices {
  public:
    // The run mode decides what the console's Ctrl+Alt+Del does: a service
    // locks the sessions, an application injects the three keys.
    explicit DisplayScreenDevices(input::HostRunMode run_mode = input::HostRunMode::Application);

    std::unique_ptr<ConnectionScanner> StartScanner(uint16_t console_platform,
                                                    ScreenUpdateSender send) override;
    std::unique_ptr<ConnectionInput> OpenInput() override;
    void Prepare() override;

  private:
    input::HostRunMode run_mode_;
    // Shared with the scanners, which may outlive the devices.
    std::shared_ptr<screen::ScreenSourcePool> screens_;
};

}  // namespace qvn::host
