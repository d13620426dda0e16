// Feeds untrusted octets to the routines that read them from outside (the
// RSA transforms with any key, the radix-64 decoder) with output buffers of
// exactly the documented size, so that any write past it trips the sanitizer.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "crypto/fg_int.h"
#include "crypto/radix64.h"
#include "crypto/rsa_transform.h"

namespace {

// Octets Encrypt may write: ceil(b * k / 8) with b = ceil((8 * length + 3) / (k - 1)).
size_t EncryptBound(const std::vector<uint8_t>& modulus, size_t length) {
    qvn::crypto::FGInt value;
    if (!qvn::crypto::FGInt::FromOctets(modulus.data(), static_cast<int64_t>(modulus.size()),
                                        value) ||
        value.BitLength() < 2) {
        return 0;
    }
    const size_t bits = static_cast<size_t>(value.BitLength());
    const size_t blocks = (8 * length + 3 + bits - 2) / (bits - 1);
    return (blocks * bits + 7) / 8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return 0;
    }
    const size_t modulus_length = data[1] % 48 + 1;
    const size_t exponent_length = data[2] % 8 + 1;
    const size_t header = 3 + modulus_length + exponent_length;
    if (size < header) {
        return 0;
    }
    const std::vector<uint8_t> modulus(data + 3, data + 3 + modulus_length);
    const std::vector<uint8_t> exponent(data + 3 + modulus_length, data + header);
    const std::vector<uint8_t> input(data + header, data + size);
    const auto input_length = static_cast<int32_t>(input.size());
    const qvn::crypto::RsaKey key{exponent.data(), static_cast<int32_t>(exponent.size()),
                                  modulus.data(), static_cast<int32_t>(modulus.size())};
    switch (data[0] % 3) {
        case 0: {
            std::vector<uint8_t> output(input.size());
            qvn::crypto::DecryptRsa(key, input.data(), input_length, output.data());
            break;
        }
        case 1: {
            std::vector<uint8_t> output(EncryptBound(modulus, input.size()));
            qvn::crypto::EncryptRsa(key, input.data(), input_length, output.data());
            break;
        }
        default: {
            std::vector<uint8_t> output(input.size() * 6 / 8);
            qvn::crypto::Radix64ToOctets(input.data(), input_length, output.data());
            break;
        }
    }
    return 0;
}
