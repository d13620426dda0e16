// The fixed 256-colour table of 8-bit screen pixels: the Host turns a colour
// into an index with Rgb332Index, the Admin turns an index back into a colour
// with Rgb332Table. Both ends use this one table.
//
//   uint8_t index = qvn::Rgb332Index(0xFF, 0x80, 0x00);
//   qvn::Rgb colour = qvn::Rgb332Table()[index];
#pragma once

#include <array>
#include <cstdint>

namespace qvn {

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

constexpr uint8_t Rgb332Index(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<uint8_t>((red & 0xE0) | ((green & 0xE0) >> 3) | (blue >> 6));
}

namespace rgb332_detail {

// A level of `maximum` steps spread over 0..255, rounded to the nearest.
constexpr uint8_t ScaleLevel(int level, int maximum) {
    return static_cast<uint8_t>((level * 255 * 2 + maximum) / (2 * maximum));
}

constexpr std::array<Rgb, 256> MakeTable() {
    std::array<Rgb, 256> table{};
    for (int index = 0; index < 256; ++index) {
        table[index] = {ScaleLevel((index >> 5) & 7, 7), ScaleLevel((index >> 2) & 7, 7),
                        ScaleLevel(index & 3, 3)};
    }
    return table;
}

inline constexpr std::array<Rgb, 256> kTable = MakeTable();

}  // namespace rgb332_detail

// Entry i: red (i >> 5) & 7, green (i >> 2) & 7, blue i & 3, each spread
// over 0..255.
constexpr const std::array<Rgb, 256>& Rgb332Table() {
    return rgb332_detail::kTable;
}

}  // namespace qvn
