/*
 * Sends the screen window's output over the console connection: input batches and colour-depth
 * codes as enciphered payloads, and other commands by their type alone.
 */
#include "admin/remote_screen/connection_screen_link.h"

#include "common/protocol/message_header.h"

namespace qvn::admin {

void ConnectionScreenLink::SendInputEvents(std::span<uint8_t> payload) {
    connection_.Send(protocol::kTypeInputEvents, payload, /*encipher_payload=*/true);
}

void ConnectionScreenLink::SendCommand(uint16_t type) {
    connection_.SendCommand(type);
}

void ConnectionScreenLink::SendColorDepth(uint8_t code) {
    // The colour-depth code travels as a one-byte payload.
    uint8_t payload[1] = {code};
    connection_.Send(protocol::kTypeSetColorDepth, payload, /*encipher_payload=*/true);
}

}  // namespace qvn::admin
