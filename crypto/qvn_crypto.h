// The eight exports of libqvn_crypto.so, C linkage. Callers provide every
// output buffer; lengths are signed 32-bit octet counts. Arguments the
// library cannot use (negative lengths, an empty key text, an empty
// exponent or modulus, a modulus that is even or below 2 bits) make a call
// write nothing and return 0.
//
//   uint8_t digest[16];
//   Hash_MD5(text, digest, text_length);
#pragma once

#include <stdint.h>

#define QVN_CRYPTO_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// GOST 28147-89, CBC from the fixed vector; Encrypt 1 enciphers, any other
// value deciphers. Writes 8 * (Length div 8) octets.
QVN_CRYPTO_EXPORT void Crypto_GOST(const uint8_t* Input, const uint8_t* Key, uint8_t* Output,
                                   int32_t Length, uint8_t Encrypt);

// e (at most 6 octets), n and d (at most 41 octets each) from a key text.
QVN_CRYPTO_EXPORT void CreateRSAKeys(const uint8_t* Key, int32_t KeyLength, uint8_t* PublicExponent,
                                     uint8_t* Modulus, uint8_t* PrivateExponent,
                                     int32_t* PublicExponentLength, int32_t* ModulusLength,
                                     int32_t* PrivateExponentLength);

// Number of octets written to Output.
QVN_CRYPTO_EXPORT int32_t Encrypt_RSA(const uint8_t* Exponent, const uint8_t* Modulus,
                                      int32_t ExponentLength, int32_t ModulusLength,
                                      const uint8_t* Input, uint8_t* Output, int32_t InputLength);
QVN_CRYPTO_EXPORT int32_t Decrypt_RSA(const uint8_t* Exponent, const uint8_t* Modulus,
                                      int32_t ExponentLength, int32_t ModulusLength,
                                      const uint8_t* Input, uint8_t* Output, int32_t InputLength);

QVN_CRYPTO_EXPORT void Hash_MD5(const uint8_t* Input, uint8_t* Digest, int32_t Length);

// Radix-64 text of the library's own alphabet; both return the count written.
QVN_CRYPTO_EXPORT int32_t ConvertBuff256to64(const uint8_t* Input, uint8_t* Output, int32_t Length);
QVN_CRYPTO_EXPORT int32_t ConvertBuff64to256(const uint8_t* Input, uint8_t* Output, int32_t Length);

// The next generator value, (17 X + 7) mod 2^64, in its block form.
QVN_CRYPTO_EXPORT void GetPsevdorandomOctet(const uint8_t* Input, uint8_t* Output);

#ifdef __cplusplus
}
#endif
