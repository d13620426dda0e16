// Feeds arbitrary octets to the header-first reader and to the header check,
// for both ends. The first octet chooses the end, the starting state and
// whether the rest is taken as plaintext units that are enciphered the way a
// sender would (which lets the fuzzer reach the payload and message paths).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/protocol/header_check.h"
#include "common/protocol/message_reader.h"

namespace {

using namespace qvn::protocol;

constexpr uint8_t kConsoleFlag = 0x01;
constexpr uint8_t kAuthenticatedFlag = 0x02;
constexpr uint8_t kPlaintextFlag = 0x04;
constexpr uint8_t kEncipherPayloadFlag = 0x08;

void Require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// Enciphers each 24-octet unit as a header (control frames stay clear) and
// the payload its size announces, one cipher call each, as a sender does.
std::vector<uint8_t> EncipherUnits(std::span<const uint8_t> plain, bool encipher_payload) {
    std::vector<uint8_t> wire(plain.begin(), plain.end());
    qvn::crypto_lib::LinkCipherState send_key = qvn::crypto_lib::kInitialLinkKey;
    size_t offset = 0;
    while (wire.size() - offset >= kMessageHeaderSize) {
        uint8_t* unit = wire.data() + offset;
        offset += kMessageHeaderSize;
        if (RecogniseControlFrame(ProtocolRole::Console, std::span<const uint8_t, 24>(unit, 24))) {
            continue;
        }
        const MessageHeader header =
            ParseMessageHeader(std::span<const uint8_t, kMessageHeaderSize>(unit, 24));
        qvn::crypto_lib::EncryptStream64(unit, unit, int32_t(kMessageHeaderSize), send_key);
        const size_t payload = std::min<size_t>(header.size, wire.size() - offset);
        if (encipher_payload) {
            qvn::crypto_lib::EncryptStream64(wire.data() + offset, wire.data() + offset,
                                             int32_t(payload), send_key);
        }
        offset += payload;
    }
    return wire;
}

void CheckEveryWindow(std::span<const uint8_t> octets) {
    for (size_t offset = 0; offset + kMessageHeaderSize <= octets.size(); ++offset) {
        const auto unit = octets.subspan(offset).first<kMessageHeaderSize>();
        const MessageHeader header = ParseMessageHeader(unit);
        for (const ProtocolRole role : {ProtocolRole::Host, ProtocolRole::Console}) {
            for (const bool authenticated : {false, true}) {
                if (!CheckHeader(role, header, authenticated)) {
                    Require(header.size <= kMaxPayloadSize && header.size == header.size_copy);
                }
            }
            RecogniseControlFrame(role, unit);
        }
        ParseScreenUpdateGeometry(unit);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const uint8_t flags = data[0];
    const std::span<const uint8_t> input(data + 1, size - 1);
    CheckEveryWindow(input);

    const std::vector<uint8_t> wire = (flags & kPlaintextFlag)
                                          ? EncipherUnits(input, flags & kEncipherPayloadFlag)
                                          : std::vector<uint8_t>(input.begin(), input.end());
    MessageReader reader((flags & kConsoleFlag) ? ProtocolRole::Console : ProtocolRole::Host);
    bool authenticated = flags & kAuthenticatedFlag;
    const size_t chunk = 1 + (flags >> 4) * 5;  // 1 to 76 octets per read

    std::span<const uint8_t> rest(wire);
    while (!rest.empty()) {
        ReadEvent event = reader.Take(rest.first(std::min(chunk, rest.size())), authenticated);
        Require(event.bytes_received > 0);
        rest = rest.subspan(event.bytes_received);
        if (event.status != ReadStatus::MessageReceived) {
            continue;
        }
        Require(event.message.payload.size() == event.message.header.size);
        Require(event.message.header.size <= kMaxPayloadSize);
        reader.DecipherPayload(event.message.payload);
        if (!authenticated && event.message.header.type == kTypeResponse) {
            authenticated = true;
            reader.SetReceiveKey(qvn::crypto_lib::kInitialLinkKey);
        }
    }
    return 0;
}
