// The screen window's link to its Host over the console connection: input
// batches, StopScreen, the power commands and SetColorDepth, each with its
// header and payload enciphered.
//
//   ConnectionScreenLink link(connection);
//   RemoteScreenSession session(link);
#pragma once

#include "admin/connection/client_handler.h"
#include "admin/remote_screen/remote_screen_session.h"

namespace qvn::admin {

class ConnectionScreenLink : public ScreenLink {
  public:
    explicit ConnectionScreenLink(TClientHandler_RX_Thrd& connection) : connection_(connection) {}

    void SendInputEvents(std::span<uint8_t> payload) override;
    void SendCommand(uint16_t type) override;
    void SendColorDepth(uint8_t code) override;

  private:
    TClientHandler_RX_Thrd& connection_;
};

}  // namespace qvn::admin
