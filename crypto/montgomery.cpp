/*
 * Implements Montgomery arithmetic for one odd modulus, with R = 2^(64 * limb count). The
 * constructor derives -m^-1 mod 2^64, then R^2 mod m by repeated doubling, then R mod m as the
 * residue of 1. Every other operation goes through Multiply: ToResidue multiplies by R^2,
 * FromResidue by 1, and PowerResidue by a 16-entry power table. Temporaries that held values are
 * wiped.
 */
#include "crypto/montgomery.h"

#include <string.h>

namespace qvn::crypto {
namespace {

constexpr int kWindowBits = 4;
constexpr int kWindowSize = 1 << kWindowBits;

Limb NegatedInverse(Limb odd) {
    Limb inverse = odd;  // correct to 3 bits for every odd value
    // An odd value is its own inverse modulo 8, so the start is right to 3 bits. Each Newton step
    // doubles that (3, 6, 12, 24, 48, 96), so five steps cover 64 bits.
    for (int i = 0; i < 5; ++i) {
        inverse *= 2 - odd * inverse;
    }
    return 0 - inverse;
}

// a -= b over count limbs; returns the borrow.
Limb SubtractLimbs(Limb* a, const Limb* b, int count) {
    Limb borrow = 0;
    for (int i = 0; i < count; ++i) {
        const DoubleLimb difference = static_cast<DoubleLimb>(a[i]) - b[i] - borrow;
        a[i] = static_cast<Limb>(difference);
        // A negative difference wraps in 128 bits and leaves all ones in the upper half, so any
        // non-zero upper half means a borrow.
        borrow = static_cast<Limb>(difference >> kLimbBits) != 0 ? 1 : 0;
    }
    return borrow;
}

// True when a >= b over count limbs.
bool NotBelow(const Limb* a, const Limb* b, int count) {
    for (int i = count - 1; i >= 0; --i) {
        if (a[i] != b[i]) {
            return a[i] > b[i];
        }
    }
    return true;
}

}  // namespace

Residue::~Residue() {
    explicit_bzero(limbs, sizeof limbs);
}

MontgomeryModulus::MontgomeryModulus(const FGInt& modulus)
    : modulus_(modulus), limb_count_(modulus.Size()), inverse_(NegatedInverse(modulus.Limbs()[0])) {
    // Must run before ToResidue, which multiplies by square_of_r_; 1 then becomes 1 * R^2 / R = R
    // mod modulus.
    ComputeSquareOfR(square_of_r_);
    const FGInt unit(1);
    ToResidue(unit, one_);
}

MontgomeryModulus::~MontgomeryModulus() {
    explicit_bzero(&inverse_, sizeof inverse_);
}

// Doubles 2^(bits - 1), which is below the modulus, up to 2^(2 * 64 * limbs)
// with a conditional subtraction after every step: no division needed.
void MontgomeryModulus::ComputeSquareOfR(Residue& out) const {
    const int bits = modulus_.BitLength();
    Limb* x = out.limbs;
    memset(x, 0, sizeof out.limbs);
    // The modulus is odd and at least 3, so 2^(bits - 1) lies strictly below it.
    x[(bits - 1) / kLimbBits] = Limb{1} << ((bits - 1) % kLimbBits);
    const Limb* m = modulus_.Limbs();
    // Doubling a value below m stays below 2m, so one subtraction restores the range. A carry out
    // of the top limb means the value passed 2^(64n), and the subtraction's borrow cancels that
    // bit. Example: m = 5 starts at 4 and doubles 126 times, reaching 2^128 mod 5 = 1.
    for (int step = bits - 1; step < 2 * kLimbBits * limb_count_; ++step) {
        Limb carry = 0;
        for (int i = 0; i < limb_count_; ++i) {
            const Limb next_carry = x[i] >> (kLimbBits - 1);
            x[i] = (x[i] << 1) | carry;
            carry = next_carry;
        }
        if (carry != 0 || NotBelow(x, m, limb_count_)) {
            SubtractLimbs(x, m, limb_count_);
        }
    }
}

// Coarsely integrated operand scanning: product = a * b / R mod modulus.
void MontgomeryModulus::Multiply(const Residue& a, const Residue& b, Residue& product) const {
    const int n = limb_count_;
    const Limb* m = modulus_.Limbs();
    Limb t[kMaxLimbs + 2] = {};
    for (int i = 0; i < n; ++i) {
        Limb carry = 0;
        const Limb factor = b.limbs[i];
        for (int j = 0; j < n; ++j) {
            const DoubleLimb sum = static_cast<DoubleLimb>(a.limbs[j]) * factor + t[j] + carry;
            t[j] = static_cast<Limb>(sum);
            carry = static_cast<Limb>(sum >> kLimbBits);
        }
        DoubleLimb sum = static_cast<DoubleLimb>(t[n]) + carry;
        t[n] = static_cast<Limb>(sum);
        t[n + 1] = static_cast<Limb>(sum >> kLimbBits);

        // Chosen so the low limb of t + reducer * m is zero. That limb is dropped, and over n
        // passes this divides by R.
        const Limb reducer = t[0] * inverse_;
        sum = static_cast<DoubleLimb>(reducer) * m[0] + t[0];
        carry = static_cast<Limb>(sum >> kLimbBits);
        for (int j = 1; j < n; ++j) {
            sum = static_cast<DoubleLimb>(reducer) * m[j] + t[j] + carry;
            t[j - 1] = static_cast<Limb>(sum);
            carry = static_cast<Limb>(sum >> kLimbBits);
        }
        sum = static_cast<DoubleLimb>(t[n]) + carry;
        t[n - 1] = static_cast<Limb>(sum);
        t[n] = t[n + 1] + static_cast<Limb>(sum >> kLimbBits);
    }
    // With inputs below the modulus, t stays below 2m. One conditional subtraction leaves a unique
    // value below the modulus, which Equal's plain limb comparison relies on.
    if (t[n] != 0 || NotBelow(t, m, n)) {
        SubtractLimbs(t, m, n);
    }
    // product is written only here, from the local t, so it may alias a or b, as the squarings in
    // PowerResidue need.
    memcpy(product.limbs, t, sizeof(Limb) * static_cast<unsigned>(n));
    explicit_bzero(t, sizeof t);
}

void MontgomeryModulus::ToResidue(const FGInt& value, Residue& out) const {
    Residue plain;
    memcpy(plain.limbs, value.Limbs(), sizeof(Limb) * static_cast<unsigned>(value.Size()));
    Multiply(plain, square_of_r_, out);
}

FGInt MontgomeryModulus::FromResidue(const Residue& residue) const {
    Residue unit;
    unit.limbs[0] = 1;
    Residue plain;
    // Multiplying by a plain 1 divides by R, which undoes the factor R that ToResidue added.
    Multiply(residue, unit, plain);
    FGInt value;
    memcpy(value.MutableLimbs(), plain.limbs, sizeof(Limb) * static_cast<unsigned>(limb_count_));
    value.Normalize(limb_count_);
    return value;
}

bool MontgomeryModulus::Equal(const Residue& a, const Residue& b) const {
    return memcmp(a.limbs, b.limbs, sizeof(Limb) * static_cast<unsigned>(limb_count_)) == 0;
}

// Left to right over 4-bit windows of the exponent, with a table of the
// first 16 powers of the base.
void MontgomeryModulus::PowerResidue(const Residue& base, const uint8_t* exponent,
                                     int64_t exponent_length, Residue& out) const {
    const unsigned used_octets = sizeof(Limb) * static_cast<unsigned>(limb_count_);
    Residue table[kWindowSize];
    memcpy(table[0].limbs, one_.limbs, used_octets);
    memcpy(table[1].limbs, base.limbs, used_octets);
    for (int i = 2; i < kWindowSize; ++i) {
        Multiply(table[i - 1], base, table[i]);
    }
    Residue result;
    memcpy(result.limbs, one_.limbs, used_octets);
    // Squarings are skipped until the first non-zero window, so leading zero nibbles cost nothing.
    // An empty or all-zero exponent leaves the result at one.
    bool started = false;
    for (int64_t i = 0; i < exponent_length; ++i) {
        const unsigned windows[2] = {static_cast<unsigned>(exponent[i] >> kWindowBits),
                                     static_cast<unsigned>(exponent[i] & (kWindowSize - 1))};
        // For octet 0x13, window 1 sets the result to base; window 3 then squares four times to
        // base^16 and multiplies by base^3, giving base^19.
        for (unsigned window : windows) {
            if (started) {
                for (int s = 0; s < kWindowBits; ++s) {
                    Multiply(result, result, result);
                }
            }
            if (window != 0) {
                Multiply(result, table[window], result);
                started = true;
            }
        }
    }
    memcpy(out.limbs, result.limbs, used_octets);
}

FGInt MontgomeryModulus::Power(const FGInt& base, const uint8_t* exponent,
                               int64_t exponent_length) const {
    FGInt reduced = base;
    // A base below twice the modulus needs at most one subtraction to fall below it, as ToResidue
    // requires.
    if (Compare(reduced, modulus_) >= 0) {
        Subtract(reduced, modulus_);
    }
    Residue base_residue;
    ToResidue(reduced, base_residue);
    Residue result;
    PowerResidue(base_residue, exponent, exponent_length, result);
    return FromResidue(result);
}

}  // namespace qvn::crypto
