// The screen devices of a Host that has an X display: the screen scanner
// over X11 capture and the XTest input injector, one of each per connection.
//
//   DisplayScreenDevices devices;  // used when DisplayAvailable()
//   auto scanner = devices.StartScanner(2, send_band);
#pragma once

#include "host/connection/screen_devices.h"

namespace qvn::host {

// True when $DISPLAY names an X server that accepts a connection now.
bool DisplayAvailable();

class DisplayScreenDevices final : public ScreenDevices {
  public:
    std::unique_ptr<ConnectionScanner> StartScanner(uint16_t console_platform,
                                                    ScreenUpdateSender send) override;
    std::unique_ptr<ConnectionInput> OpenInput() override;
};

}  // namespace qvn::host
