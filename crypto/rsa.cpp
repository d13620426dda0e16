#include "crypto/rsa.h"

#include <string.h>

#include "crypto/prime_search.h"

namespace qvn::crypto {
namespace {

constexpr uint64_t kFirstPublicExponent = 24587531218223u;
constexpr int kPrimeStringTail = 4;  // octets of the third block form used

uint64_t GreatestCommonDivisor(uint64_t a, uint64_t b) {
    while (b != 0) {
        const uint64_t rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

// value^-1 mod modulus for coprime arguments, by the extended Euclidean
// algorithm.
uint64_t InverseModulo(uint64_t value, uint64_t modulus) {
    __extension__ typedef __int128 Coefficient;
    Coefficient t = 0;
    Coefficient next_t = 1;
    uint64_t r = modulus;
    uint64_t next_r = value;
    while (next_r != 0) {
        const uint64_t quotient = r / next_r;
        const Coefficient t_after = t - static_cast<Coefficient>(quotient) * next_t;
        t = next_t;
        next_t = t_after;
        const uint64_t r_after = r - quotient * next_r;
        r = next_r;
        next_r = r_after;
    }
    if (t < 0) {
        t += modulus;
    }
    return static_cast<uint64_t>(t);
}

// d with d * e = 1 (mod phi) and d < phi: d * e = 1 + k * phi where k is
// -phi^-1 modulo e, so d follows from one multiplication and one exact
// division by e.
bool PrivateExponent(const FGInt& phi, uint64_t e, FGInt& d) {
    const uint64_t phi_mod_e = RemainderSmall(phi, e);
    const uint64_t k = (e - InverseModulo(phi_mod_e, e)) % e;
    d = phi;
    if (!MultiplySmall(d, k) || !AddSmall(d, 1)) {
        return false;
    }
    return DivideSmall(d, e) == 0;
}

}  // namespace

uint64_t NextGeneratorValue(uint64_t value) {
    return 17 * value + 7;
}

void WriteBlockForm(uint64_t value, uint8_t* block) {
    int significant = kGeneratorOctets;
    while (significant > 0 && (value >> (8 * (significant - 1))) == 0) {
        --significant;
    }
    memset(block, 0, kGeneratorOctets);
    for (int i = 0; i < significant; ++i) {
        block[i] = static_cast<uint8_t>(value >> (8 * (significant - 1 - i)));
    }
}

uint64_t ReadBigEndian64(const uint8_t* octets) {
    uint64_t value = 0;
    for (int i = 0; i < kGeneratorOctets; ++i) {
        value = (value << 8) | octets[i];
    }
    return value;
}

void DeriveSeed(const uint8_t* key_text, int32_t length, uint8_t* seed) {
    for (int i = 0; i < kGeneratorOctets; ++i) {
        seed[i] = key_text[i % length];
    }
    for (int32_t i = kGeneratorOctets; i < length; ++i) {
        seed[i % kGeneratorOctets] ^= static_cast<uint8_t>(key_text[i] + i);
    }
}

void BuildPrimeStrings(const uint8_t* seed, uint8_t* p_string, uint8_t* q_string) {
    uint64_t value = ReadBigEndian64(seed);
    uint8_t block[kGeneratorOctets];
    memcpy(p_string, seed, kGeneratorOctets);
    // X1 and X2 complete the P string, X3 to X5 make the Q string.
    uint8_t* const places[5] = {p_string + 8, p_string + 16, q_string, q_string + 8, q_string + 16};
    for (int step = 0; step < 5; ++step) {
        value = NextGeneratorValue(value);
        WriteBlockForm(value, block);
        const bool tail = step == 1 || step == 4;
        memcpy(places[step], block, tail ? kPrimeStringTail : kGeneratorOctets);
    }
    explicit_bzero(block, sizeof block);
    explicit_bzero(&value, sizeof value);
}

bool CreateRsaKeyPair(const uint8_t* key_text, int32_t length, RsaKeyPair& pair) {
    if (key_text == nullptr || length < 1) {
        return false;
    }
    uint8_t seed[kGeneratorOctets];
    uint8_t p_string[kPrimeStringOctets];
    uint8_t q_string[kPrimeStringOctets];
    DeriveSeed(key_text, length, seed);
    BuildPrimeStrings(seed, p_string, q_string);
    explicit_bzero(seed, sizeof seed);
    FGInt p_start;
    FGInt q_start;
    const bool starts_read = FGInt::FromOctets(p_string, kPrimeStringOctets, p_start) &&
                             FGInt::FromOctets(q_string, kPrimeStringOctets, q_start);
    explicit_bzero(p_string, sizeof p_string);
    explicit_bzero(q_string, sizeof q_string);
    FGInt p;
    FGInt q;
    if (!starts_read || !NextPrime(p_start, p) || !NextPrime(q_start, q) ||
        !Multiply(p, q, pair.modulus)) {
        return false;
    }
    SubtractSmall(p, 1);
    SubtractSmall(q, 1);
    FGInt phi;
    if (!Multiply(p, q, phi)) {
        return false;
    }
    uint64_t e = kFirstPublicExponent;
    while (GreatestCommonDivisor(e, RemainderSmall(phi, e)) != 1) {
        e += 2;
    }
    pair.public_exponent = FGInt(e);
    return PrivateExponent(phi, e, pair.private_exponent);
}

}  // namespace qvn::crypto
