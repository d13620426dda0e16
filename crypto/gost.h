// GOST 28147-89 in cipher block chaining mode with a fixed initialisation
// vector and the S-box set of the GOST R 34.11-94 test parameters. Every call
// starts the chain afresh; only whole 8-octet blocks are transformed.
//
//   qvn::crypto::GostCbc(plain, key, sealed, 16, /*encrypt=*/true);
//   qvn::crypto::GostCbc(sealed, key, sealed, 16, /*encrypt=*/false);  // in place
#pragma once

#include <stdint.h>

namespace qvn::crypto {

inline constexpr int kGostKeyOctets = 32;
inline constexpr int kGostBlockOctets = 8;

// Transforms the first 8 * (length div 8) octets of input into output (which
// may be input itself); writes nothing for a length below 8.
void GostCbc(const uint8_t* input, const uint8_t* key, uint8_t* output, int32_t length,
             bool encrypt);

}  // namespace qvn::crypto
