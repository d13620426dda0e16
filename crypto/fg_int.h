// FGInt: the library's unsigned big integers of fixed capacity (up to 4096
// bits), held as 64-bit limbs, least significant first. Everything the RSA
// module needs is here; nothing allocates, and every value wipes its limbs
// when it goes away, because most of them are key material.
//
//   qvn::crypto::FGInt n;
//   if (qvn::crypto::FGInt::FromOctets(octets, length, n)) { int bits = n.BitLength(); }
#pragma once

#include <stdint.h>

namespace qvn::crypto {

using Limb = uint64_t;
__extension__ typedef unsigned __int128 DoubleLimb;

inline constexpr int kLimbBits = 64;
inline constexpr int kMaxLimbs = 64;
inline constexpr int kMaxBits = kMaxLimbs * kLimbBits;

class FGInt {
  public:
    FGInt() = default;
    explicit FGInt(Limb value);
    FGInt(const FGInt& other);
    FGInt& operator=(const FGInt& other);
    ~FGInt();

    // Big-endian octets, leading zeros allowed. False (and out untouched) for
    // an empty string or a value above the capacity.
    static bool FromOctets(const uint8_t* octets, int64_t length, FGInt& out);

    // Minimal big-endian form: no leading zero octet, at least one octet.
    int32_t OctetLength() const;
    void ToOctets(uint8_t* out) const;

    int BitLength() const;
    bool Bit(int index) const;
    void SetBit(int index);
    bool IsZero() const { return size_ == 0; }
    bool IsOdd() const { return size_ > 0 && (limbs_[0] & 1) != 0; }

    int Size() const { return size_; }
    const Limb* Limbs() const { return limbs_; }
    Limb* MutableLimbs() { return limbs_; }
    // Recomputes the size after limbs were written directly (up to count).
    void Normalize(int count);

  private:
    Limb limbs_[kMaxLimbs] = {};
    int size_ = 0;  // significant limbs; 0 for the value zero
};

// -1, 0 or 1 as a is smaller than, equal to or larger than b.
int Compare(const FGInt& a, const FGInt& b);

// In-place arithmetic; the bool results are false when the value would not
// fit the capacity (the value is then unspecified).
bool AddSmall(FGInt& value, Limb addend);
void SubtractSmall(FGInt& value, Limb subtrahend);     // value >= subtrahend
void Subtract(FGInt& value, const FGInt& subtrahend);  // value >= subtrahend
bool MultiplySmall(FGInt& value, Limb factor);
bool Multiply(const FGInt& a, const FGInt& b, FGInt& product);
void ShiftRight(FGInt& value, int bits);

// Remainder of the value modulo a non-zero divisor.
Limb RemainderSmall(const FGInt& value, Limb divisor);
// Divides in place by a non-zero divisor and returns the remainder.
Limb DivideSmall(FGInt& value, Limb divisor);

}  // namespace qvn::crypto
