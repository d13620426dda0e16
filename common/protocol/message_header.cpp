/*
 * Lays out and reads back the 24-octet header in little-endian order, with the type at octet 10,
 * the size at 12 and copies of both at 18 and 20. An ordinary header puts filler in the remaining
 * octets 0-9 and 16-17. A ScreenUpdate header packs its band geometry into those same positions
 * instead, so either builder writes every octet of the buffer. Parsing only reads the fields and
 * compares nothing, so checking each field against its copy is left to the caller.
 */
#include "common/protocol/message_header.h"

#include "common/little_endian.h"
#include "common/protocol/random_octets.h"

namespace qvn::protocol {
namespace {

// Octet offsets of the header fields.
constexpr size_t kTypeOffset = 10;
constexpr size_t kSizeOffset = 12;
constexpr size_t kFillerTailOffset = 16;
constexpr size_t kTypeCopyOffset = 18;
constexpr size_t kSizeCopyOffset = 20;
// The filler takes the two runs that no field uses: octets 0-9 and then 16-17.
constexpr size_t kFillerHeadLength = 10;
constexpr size_t kFillerTailLength = 2;

// ScreenUpdate geometry in the filler positions.
constexpr size_t kXOffset = 0;
constexpr size_t kYOffset = 2;
constexpr size_t kBandWidthOffset = 4;
constexpr size_t kBandHeightOffset = 6;
constexpr size_t kScreenWidthOffset = 8;
constexpr size_t kHeightAndDepthOffset = kFillerTailOffset;
constexpr int kDepthCodeShift = 14;

void Write16(HeaderSpan header, size_t offset, uint16_t value) {
    StoreLittleEndian(value, header.data() + offset);
}

void Write32(HeaderSpan header, size_t offset, uint32_t value) {
    StoreLittleEndian(value, header.data() + offset);
}

uint16_t Read16(ConstHeaderSpan header, size_t offset) {
    return LoadLittleEndian<uint16_t>(header.data() + offset);
}

uint32_t Read32(ConstHeaderSpan header, size_t offset) {
    return LoadLittleEndian<uint32_t>(header.data() + offset);
}

// Each field and its copy are written from the same argument, so the copies of a freshly built
// header always match.
void WriteTypeAndSize(uint16_t type, uint32_t size, HeaderSpan buffer) {
    Write16(buffer, kTypeOffset, type);
    Write32(buffer, kSizeOffset, size);
    Write16(buffer, kTypeCopyOffset, type);
    Write32(buffer, kSizeCopyOffset, size);
}

}  // namespace

void BuildMessageHeader(uint16_t type, uint32_t size, HeaderSpan buffer) {
    FillWithFillerOctets(buffer.first<kFillerHeadLength>());
    FillWithFillerOctets(buffer.subspan<kFillerTailOffset, kFillerTailLength>());
    WriteTypeAndSize(type, size, buffer);
}

// The array is left uninitialised on purpose: the three-argument builder writes all 24 octets.
HeaderBytes BuildMessageHeader(uint16_t type, uint32_t size) {
    HeaderBytes header;
    BuildMessageHeader(type, size, header);
    return header;
}

// The four fields are read in the struct's order. For example, octets 10-11 holding 0x01, 0x0A
// give type 0x0A01.
MessageHeader ParseMessageHeader(ConstHeaderSpan header) {
    return {Read16(header, kTypeOffset), Read32(header, kSizeOffset),
            Read16(header, kTypeCopyOffset), Read32(header, kSizeCopyOffset)};
}

void BuildScreenUpdateHeader(const ScreenUpdateGeometry& geometry, uint32_t size,
                             HeaderSpan buffer) {
    Write16(buffer, kXOffset, geometry.x);
    Write16(buffer, kYOffset, geometry.y);
    Write16(buffer, kBandWidthOffset, geometry.band_width);
    Write16(buffer, kBandHeightOffset, geometry.band_height);
    Write16(buffer, kScreenWidthOffset, geometry.screen_width);
    // The height is masked to 14 bits, so a value such as 0x4001 is stored as 1 and cannot reach
    // bits 14-15, which the parser reads as the depth code.
    Write16(buffer, kHeightAndDepthOffset,
            uint16_t((geometry.screen_height & kMaxScreenHeight) | (geometry.depth_code & 3)
                                                                       << kDepthCodeShift));
    // No filler is drawn here, because the geometry already covers octets 0-9 and 16-17.
    WriteTypeAndSize(kTypeScreenUpdate, size, buffer);
}

ScreenUpdateGeometry ParseScreenUpdateGeometry(ConstHeaderSpan header) {
    // Octets 16-17 are read as one value: its low 14 bits are the height, and shifting right by 14
    // leaves only the top two bits, a depth code of 0..3.
    const uint16_t height_and_depth = Read16(header, kHeightAndDepthOffset);
    return {Read16(header, kXOffset),
            Read16(header, kYOffset),
            Read16(header, kBandWidthOffset),
            Read16(header, kBandHeightOffset),
            Read16(header, kScreenWidthOffset),
            uint16_t(height_and_depth & kMaxScreenHeight),
            uint8_t(height_and_depth >> kDepthCodeShift)};
}

}  // namespace qvn::protocol
