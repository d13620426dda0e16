// Little-endian integers in octet buffers: the wire's integers, the link
// cipher's state words and the records posted to class windows.
//
//   uint16_t type = qvn::LoadLittleEndian<uint16_t>(header + 10);
//   qvn::StoreLittleEndian<uint32_t>(size, header + 12);
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qvn {

// Reads sizeof(T) octets, least significant first; no alignment needed.
template <std::unsigned_integral T>
T LoadLittleEndian(const uint8_t* octets) {
    if constexpr (std::endian::native == std::endian::little) {
        T value;
        std::memcpy(&value, octets, sizeof value);
        return value;
    } else {
        T value = 0;
        for (size_t at = 0; at < sizeof(T); ++at) {
            value |= static_cast<T>(static_cast<T>(octets[at]) << (8 * at));
        }
        return value;
    }
}

// Writes sizeof(T) octets, least significant first; no alignment needed.
template <std::unsigned_integral T>
void StoreLittleEndian(T value, uint8_t* octets) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(octets, &value, sizeof value);
    } else {
        for (size_t at = 0; at < sizeof(T); ++at) {
            octets[at] = static_cast<uint8_t>(value >> (8 * at));
        }
    }
}

}  // namespace qvn
