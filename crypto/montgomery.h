// Modular exponentiation by Montgomery multiplication, the one hot loop of the
// RSA transforms and of the probable-prime test. A MontgomeryModulus holds the
// precomputed values of one odd modulus; residues live in the Montgomery form
// (value times 2^(64 * limbs) modulo the modulus).
//
//   qvn::crypto::MontgomeryModulus modulus(n);   // n odd, at least 3
//   qvn::crypto::FGInt c = modulus.Power(m, exponent_octets, exponent_length);
#pragma once

#include <stdint.h>

#include "crypto/fg_int.h"

namespace qvn::crypto {

// A value in Montgomery form; only the modulus' limb count of limbs is used.
struct Residue {
    Residue() = default;
    Residue(const Residue&) = delete;
    Residue& operator=(const Residue&) = delete;
    ~Residue();

    Limb limbs[kMaxLimbs] = {};
};

class MontgomeryModulus {
  public:
    // The modulus must be odd and at least 3.
    explicit MontgomeryModulus(const FGInt& modulus);
    MontgomeryModulus(const MontgomeryModulus&) = delete;
    MontgomeryModulus& operator=(const MontgomeryModulus&) = delete;
    ~MontgomeryModulus();

    // base^exponent mod modulus for a base below twice the modulus; the
    // exponent is big-endian octets (leading zeros allowed, empty means 0).
    FGInt Power(const FGInt& base, const uint8_t* exponent, int64_t exponent_length) const;

    void ToResidue(const FGInt& value, Residue& out) const;  // value < modulus
    FGInt FromResidue(const Residue& residue) const;
    void Multiply(const Residue& a, const Residue& b, Residue& product) const;
    void PowerResidue(const Residue& base, const uint8_t* exponent, int64_t exponent_length,
                      Residue& out) const;
    bool Equal(const Residue& a, const Residue& b) const;
    const Residue& One() const { return one_; }
    const FGInt& Modulus() const { return modulus_; }

  private:
    void ComputeSquareOfR(Residue& out) const;

    FGInt modulus_;
    int limb_count_;
    Limb inverse_;  // -modulus^-1 mod 2^64
    Residue one_;   // 2^(64 * limb_count_) mod modulus
    Residue square_of_r_;
};

}  // namespace qvn::crypto
