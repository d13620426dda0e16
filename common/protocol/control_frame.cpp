/*
 * Builds and recognises control frames. A frame is its enum value repeated in all 24 header
 * octets, and a received unit counts as a frame only when every octet matches and the value is one
 * the receiver knows.
 */
#include "common/protocol/control_frame.h"

#include <algorithm>

namespace qvn::protocol {
namespace {

// Highest frame value each end recognises.
constexpr ControlFrame HighestKnownFrame(ProtocolRole receiver) {
    return receiver == ProtocolRole::Host ? ControlFrame::Pong : ControlFrame::HostAuthFailed;
}

}  // namespace

HeaderBytes MakeControlFrame(ControlFrame frame) {
    HeaderBytes unit;
    unit.fill(uint8_t(frame));
    return unit;
}

std::optional<ControlFrame> RecogniseControlFrame(ProtocolRole receiver, ConstHeaderSpan unit) {
    const uint8_t value = unit[0];
    if (value > uint8_t(HighestKnownFrame(receiver)) ||
        !std::all_of(unit.begin(), unit.end(), [value](uint8_t octet) { return octet == value; })) {
        return std::nullopt;
    }
    return ControlFrame(value);
}

}  // namespace qvn::protocol
