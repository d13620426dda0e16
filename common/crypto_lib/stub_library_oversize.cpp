// A crypto library whose exports report more than they may: key numbers
// longer than their buffers and counts beyond the documented output sizes.
// Decrypt_RSA is honest in size (it writes and reports InputLength octets),
// so that the binding's own limits can be seen.
#include <cstdint>
#include <cstring>
#include <limits>

extern "C" {

void CreateRSAKeys(const uint8_t*, int32_t, uint8_t*, uint8_t*, uint8_t*,
                   int32_t* public_exponent_length, int32_t* modulus_length,
                   int32_t* private_exponent_length) {
    *public_exponent_length = 7;
    *modulus_length = 42;
    *private_exponent_length = 42;
}

int32_t Encrypt_RSA(const uint8_t*, const uint8_t*, int32_t, int32_t, const uint8_t*, uint8_t*,
                    int32_t) {
    return std::numeric_limits<int32_t>::max();
}

int32_t Decrypt_RSA(const uint8_t*, const uint8_t*, int32_t, int32_t, const uint8_t*,
                    uint8_t* output, int32_t input_length) {
    std::memset(output, 0xAB, size_t(input_length));
    return input_length;
}

int32_t ConvertBuff256to64(const uint8_t*, uint8_t*, int32_t length) {
    return 2 * length + 1;
}

int32_t ConvertBuff64to256(const uint8_t*, uint8_t*, int32_t length) {
    return length + 1;
}
}
