// Control frames: 24 equal octets sent in clear in place of a header, for
// close notices, keep-alive probes and the host's refusals.
//
//   qvn::protocol::HeaderBytes ping = qvn::protocol::MakeControlFrame(ControlFrame::Ping);
//   auto frame = qvn::protocol::RecogniseControlFrame(ProtocolRole::Host, unit);
#pragma once

#include <cstdint>
#include <optional>

#include "common/protocol/message_header.h"
#include "common/protocol/protocol_role.h"

namespace qvn::protocol {

enum class ControlFrame : uint8_t {
    CloseNotice = 0x00,
    Ping = 0x01,
    Pong = 0x02,
    LimitReached = 0x03,    // host refuses: too many connections
    FilterDenied = 0x04,    // host refuses: address not allowed
    HostAuthFailed = 0x05,  // host could not carry out authentication
};

HeaderBytes MakeControlFrame(ControlFrame frame);

// The frame that 24 received octets spell, among those the receiving end
// knows: the host knows the first three, the console all six. Any other unit
// is a header to decipher.
std::optional<ControlFrame> RecogniseControlFrame(ProtocolRole receiver, ConstHeaderSpan unit);

}  // namespace qvn::protocol
