#include "crypto/radix64.h"

namespace qvn::crypto {
namespace {

constexpr char kAlphabet[] = "aAbBcCdDeEfFgGhHiIjJkKlLmMnNoOpPqQrRsStTuUvVwWxXyYzZ0123456789+=";
static_assert(sizeof kAlphabet == 64 + 1);

constexpr int kNotInAlphabet = -1;

struct DigitTable {
    int8_t values[256] = {};
};

constexpr DigitTable MakeDigitTable() {
    DigitTable table;
    for (int8_t& value : table.values) {
        value = kNotInAlphabet;
    }
    for (int digit = 0; digit < 64; ++digit) {
        table.values[static_cast<uint8_t>(kAlphabet[digit])] = static_cast<int8_t>(digit);
    }
    return table;
}

constexpr DigitTable kDigitTable = MakeDigitTable();

}  // namespace

int64_t Radix64Length(int32_t length) {
    return length > 0 ? (8 * static_cast<int64_t>(length) + 5) / 6 : 0;
}

int64_t OctetsToRadix64(const uint8_t* input, int32_t length, uint8_t* output) {
    int64_t written = 0;
    uint32_t pending = 0;  // bits not yet written, right-aligned
    int pending_bits = 0;
    for (int32_t i = 0; i < length; ++i) {
        pending = (pending << 8) | input[i];
        pending_bits += 8;
        while (pending_bits >= 6) {
            pending_bits -= 6;
            output[written++] = static_cast<uint8_t>(kAlphabet[(pending >> pending_bits) & 63]);
        }
        pending &= (1u << pending_bits) - 1;
    }
    if (pending_bits > 0) {
        output[written++] = static_cast<uint8_t>(kAlphabet[(pending << (6 - pending_bits)) & 63]);
    }
    return written;
}

int32_t Radix64ToOctets(const uint8_t* input, int32_t length, uint8_t* output) {
    int32_t written = 0;
    uint32_t pending = 0;
    int pending_bits = 0;
    for (int32_t i = 0; i < length; ++i) {
        const int digit = kDigitTable.values[input[i]];
        if (digit == kNotInAlphabet) {
            continue;
        }
        pending = (pending << 6) | static_cast<uint32_t>(digit);
        pending_bits += 6;
        if (pending_bits >= 8) {
            pending_bits -= 8;
            output[written++] = static_cast<uint8_t>(pending >> pending_bits);
            pending &= (1u << pending_bits) - 1;
        }
    }
    return written;
}

}  // namespace qvn::crypto
