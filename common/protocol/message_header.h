// The 24-byte header in front of every framed message: type, payload size,
// their copies and pseudo-random filler; the ScreenUpdate variant carries the
// band geometry in the filler positions.
//
//   qvn::protocol::HeaderBytes header = qvn::protocol::BuildMessageHeader(kTypeHello, 8);
//   qvn::protocol::MessageHeader fields = qvn::protocol::ParseMessageHeader(header);
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qvn::protocol {

inline constexpr size_t kMessageHeaderSize = 24;
inline constexpr uint32_t kMaxPayloadSize = 5242880;

using HeaderBytes = std::array<uint8_t, kMessageHeaderSize>;
using HeaderSpan = std::span<uint8_t, kMessageHeaderSize>;
using ConstHeaderSpan = std::span<const uint8_t, kMessageHeaderSize>;

// Message types; a number names one message in each direction.
inline constexpr uint16_t kTypeHello = 1;          // console -> host
inline constexpr uint16_t kTypeChallenge = 1;      // host -> console
inline constexpr uint16_t kTypeResponse = 2;       // console -> host
inline constexpr uint16_t kTypeWelcome = 2;        // host -> console
inline constexpr uint16_t kTypeStartScreen = 3;    // console -> host
inline constexpr uint16_t kTypeScreenUpdate = 3;   // host -> console
inline constexpr uint16_t kTypeStopScreen = 4;     // console -> host
inline constexpr uint16_t kTypeInputEvents = 5;    // console -> host
inline constexpr uint16_t kTypeSetColorDepth = 6;  // console -> host
inline constexpr uint16_t kTypeSwitchOff = 7;      // console -> host
inline constexpr uint16_t kTypeShutDown = 8;       // console -> host
inline constexpr uint16_t kTypeRestart = 9;        // console -> host
inline constexpr uint16_t kTypeLogOff = 10;        // console -> host

// The fields of a deciphered header.
struct MessageHeader {
    uint16_t type;
    uint32_t size;
    uint16_t type_copy;
    uint32_t size_copy;
};

// Writes type and size with their copies and fills octets 0-9 and 16-17 with
// fresh filler values 0..254 from the process's generator.
void BuildMessageHeader(uint16_t type, uint32_t size, HeaderSpan buffer);
HeaderBytes BuildMessageHeader(uint16_t type, uint32_t size);

MessageHeader ParseMessageHeader(ConstHeaderSpan header);

// Band geometry that a ScreenUpdate header carries in place of the filler.
struct ScreenUpdateGeometry {
    uint16_t x;
    uint16_t y;
    uint16_t band_width;
    uint16_t band_height;
    uint16_t screen_width;
    uint16_t screen_height;  // 14 bits on the wire: 0..16383
    uint8_t depth_code;      // 0 = 8, 1 = 16, 2 = 24, 3 = 32 bits per pixel
};

inline constexpr uint16_t kMaxScreenHeight = 0x3FFF;

// A complete ScreenUpdate header: type 3, size and copies, and the geometry.
// A height above 16383 or a depth code above 3 keeps only its low bits.
void BuildScreenUpdateHeader(const ScreenUpdateGeometry& geometry, uint32_t size,
                             HeaderSpan buffer);

ScreenUpdateGeometry ParseScreenUpdateGeometry(ConstHeaderSpan header);

}  // namespace qvn::protocol
