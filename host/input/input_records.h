// For tests: the payload of an InputEvents message from its records.
//
//   std::vector<uint8_t> payload = qvn::input::Records({{1, 512, 384}, {128, 0x41, 0}});
//   injector.InjectRecords(payload);
#pragma once

#include <stdint.h>

#include <array>
#include <initializer_list>
#include <vector>

namespace qvn::input {

// Each record is kind, value A, value B; written little-endian.
inline std::vector<uint8_t> Records(std::initializer_list<std::array<uint16_t, 3>> records) {
    std::vector<uint8_t> payload;
    for (const auto& record : records) {
        for (uint16_t value : record) {
            payload.push_back(static_cast<uint8_t>(value & 0xFF));
            payload.push_back(static_cast<uint8_t>(value >> 8));
        }
    }
    return payload;
}

}  // namespace qvn::input
