// Feeds arbitrary units to the console's reader and what it accepts to the
// console's handlers: Challenge and Welcome parsing and the screen decoding
// into a frame. Each unit of the input is a header in plaintext followed by
// the payload it announces; the target enciphers the header as a Host's
// sender would, so the fuzzer reaches the payload paths. The first octet
// says whether the link counts as authenticated.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "admin/connection/console_messages.h"
#include "admin/screen/screen_decoder.h"
#include "common/crypto_lib/link_cipher.h"
#include "common/protocol/message_reader.h"

namespace {

using namespace qvn::protocol;

// Frames stay within what the fuzzer's allocation limit allows.
constexpr size_t kFuzzFramePixels = 1 << 20;

void Handle(ReceivedMessage& message, qvn::admin::ScreenDecoder& decoder,
            qvn::admin::FrameBuffer& frame) {
    switch (message.header.type) {
        case kTypeChallenge:
            qvn::admin::ReadChallenge(message.payload);
            break;
        case kTypeWelcome:
            qvn::admin::ReadWelcome(message.payload);
            break;
        case kTypeScreenUpdate: {
            const ScreenUpdateGeometry geometry = ParseScreenUpdateGeometry(message.header_octets);
            const qvn::admin::DecodeResult result = decoder.Apply(geometry, message.payload, frame);
            if (result.applied && (frame.Width() != geometry.screen_width ||
                                   frame.Height() != geometry.screen_height)) {
                __builtin_trap();
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool authenticated = (data[0] & 1) != 0;
    std::vector<uint8_t> wire(data + 1, data + size);
    qvn::crypto_lib::LinkCipherState send_key = qvn::crypto_lib::kInitialLinkKey;
    size_t offset = 0;
    while (wire.size() - offset >= kMessageHeaderSize) {
        uint8_t* unit = wire.data() + offset;
        const MessageHeader header = ParseMessageHeader(
            std::span<const uint8_t, kMessageHeaderSize>(unit, kMessageHeaderSize));
        qvn::crypto_lib::EncryptStream64(unit, unit, int32_t(kMessageHeaderSize), send_key);
        offset += kMessageHeaderSize +
                  std::min<size_t>(header.size, wire.size() - offset - kMessageHeaderSize);
    }
    MessageReader reader(ProtocolRole::Console);
    qvn::admin::ScreenDecoder decoder(kFuzzFramePixels);
    qvn::admin::FrameBuffer frame;
    std::span<const uint8_t> rest(wire);
    while (!rest.empty()) {
        ReadEvent event = reader.Take(rest, authenticated);
        rest = rest.subspan(event.bytes_received);
        if (event.status == ReadStatus::MessageReceived) {
            Handle(event.message, decoder, frame);
        } else if (event.status != ReadStatus::Pending &&
                   event.status != ReadStatus::ControlFrameReceived) {
            break;  // the console ends the connection here
        }
        if (event.bytes_received == 0) {
            break;
        }
    }
    return 0;
}
