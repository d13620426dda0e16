/*
 * Exposes the library's C entry points, each of which checks or adjusts its arguments and then
 * hands the work to a crypto routine: GOST in CBC mode, RSA key creation and transforms, MD5,
 * radix-64 conversion both ways, and one step of a generator. The void functions return without
 * writing on a rejected argument, and the radix-64 functions return 0. Encrypt_RSA and Decrypt_RSA
 * do no checking of their own and leave all validation to EncryptRsa and DecryptRsa.
 */
#include <stdint.h>

#include "crypto/gost.h"
#include "crypto/md5.h"
#include "crypto/qvn_crypto.h"
#include "crypto/radix64.h"
#include "crypto/rsa.h"
#include "crypto/rsa_transform.h"

using namespace qvn::crypto;

extern "C" {

void Crypto_GOST(const uint8_t* Input, const uint8_t* Key, uint8_t* Output, int32_t Length,
                 uint8_t Encrypt) {
    // Any null pointer, or an input shorter than one block, leaves Output untouched.
    if (Length < kGostBlockOctets || Input == nullptr || Key == nullptr || Output == nullptr) {
        return;
    }
    // Only Encrypt == 1 selects encryption; every other value decrypts.
    GostCbc(Input, Key, Output, Length, Encrypt == 1);
}

void CreateRSAKeys(const uint8_t* Key, int32_t KeyLength, uint8_t* PublicExponent, uint8_t* Modulus,
                   uint8_t* PrivateExponent, int32_t* PublicExponentLength, int32_t* ModulusLength,
                   int32_t* PrivateExponentLength) {
    if (PublicExponent == nullptr || Modulus == nullptr || PrivateExponent == nullptr ||
        PublicExponentLength == nullptr || ModulusLength == nullptr ||
        PrivateExponentLength == nullptr) {
        return;
    }
    RsaKeyPair pair;
    // The size caps are checked only after the pair exists, so a pair too large for the caller's
    // buffers writes neither numbers nor lengths, and the length outputs keep whatever the caller
    // put there.
    if (!CreateRsaKeyPair(Key, KeyLength, pair) ||
        pair.public_exponent.OctetLength() > kMaxPublicExponentOctets ||
        pair.modulus.OctetLength() > kMaxModulusOctets ||
        pair.private_exponent.OctetLength() > kMaxModulusOctets) {
        return;
    }
    // ToOctets writes OctetLength() big-endian octets, so the lengths reported below match exactly
    // what was written.
    pair.public_exponent.ToOctets(PublicExponent);
    pair.modulus.ToOctets(Modulus);
    pair.private_exponent.ToOctets(PrivateExponent);
    *PublicExponentLength = pair.public_exponent.OctetLength();
    *ModulusLength = pair.modulus.OctetLength();
    *PrivateExponentLength = pair.private_exponent.OctetLength();
}

int32_t Encrypt_RSA(const uint8_t* Exponent, const uint8_t* Modulus, int32_t ExponentLength,
                    int32_t ModulusLength, const uint8_t* Input, uint8_t* Output,
                    int32_t InputLength) {
    // A rejected key or length makes EncryptRsa return 0; the tests expect no output at all in
    // that case.
    return EncryptRsa(RsaKey{Exponent, ExponentLength, Modulus, ModulusLength}, Input, InputLength,
                      Output);
}

int32_t Decrypt_RSA(const uint8_t* Exponent, const uint8_t* Modulus, int32_t ExponentLength,
                    int32_t ModulusLength, const uint8_t* Input, uint8_t* Output,
                    int32_t InputLength) {
    return DecryptRsa(RsaKey{Exponent, ExponentLength, Modulus, ModulusLength}, Input, InputLength,
                      Output);
}

void Hash_MD5(const uint8_t* Input, uint8_t* Digest, int32_t Length) {
    if (Digest == nullptr) {
        return;
    }
    // A null Input is hashed as the empty message, so Length is never used with it.
    Md5(Input, Input == nullptr ? 0 : Length, Digest);
}

int32_t ConvertBuff256to64(const uint8_t* Input, uint8_t* Output, int32_t Length) {
    // The output size is worked out before any pointer is touched. A count of zero, or one too
    // large to return as int32_t, gives 0.
    const int64_t count = Radix64Length(Length);
    if (count == 0 || count > INT32_MAX || Input == nullptr || Output == nullptr) {
        return 0;
    }
    return static_cast<int32_t>(OctetsToRadix64(Input, Length, Output));
}

int32_t ConvertBuff64to256(const uint8_t* Input, uint8_t* Output, int32_t Length) {
    if (Length <= 0 || Input == nullptr || Output == nullptr) {
        return 0;
    }
    return Radix64ToOctets(Input, Length, Output);
}

void GetPsevdorandomOctet(const uint8_t* Input, uint8_t* Output) {
    if (Input == nullptr || Output == nullptr) {
        return;
    }
    // The 8 input octets become one 64-bit value, which is stepped once and written to Output in
    // block form.
    WriteBlockForm(NextGeneratorValue(ReadBigEndian64(Input)), Output);
}

}  // extern "C"
