/*
 * Implements fixed-capacity unsigned big integers, stored as limbs from least significant up, with
 * size_ counting the limbs that matter. Normalize trims zero limbs from the top, so Size() 0 means
 * the value is zero and otherwise the top limb is nonzero. Compare depends on this. Values convert
 * to and from big-endian octets. The arithmetic works in place with a single limb or another
 * FGInt, and the routines that can outgrow kMaxLimbs report this by returning false. AddSmall and
 * Multiply read limbs above Size() and expect them to be zero. Assignment and destruction wipe the
 * whole limb array.
 */
#include "crypto/fg_int.h"

#include <string.h>

namespace qvn::crypto {

FGInt::FGInt(Limb value) {
    limbs_[0] = value;
    size_ = value != 0 ? 1 : 0;
}

FGInt::FGInt(const FGInt& other) : size_(other.size_) {
    // Only the significant limbs are copied.
    memcpy(limbs_, other.limbs_, sizeof(Limb) * static_cast<unsigned>(size_));
}

FGInt& FGInt::operator=(const FGInt& other) {
    if (this != &other) {
        // Wiping the whole array first stops limbs above the new size from keeping the old value's
        // digits, which routines reading above Size() would otherwise pick up.
        explicit_bzero(limbs_, sizeof limbs_);
        size_ = other.size_;
        memcpy(limbs_, other.limbs_, sizeof(Limb) * static_cast<unsigned>(size_));
    }
    return *this;
}

FGInt::~FGInt() {
    explicit_bzero(limbs_, sizeof limbs_);
}

// Null input or a non-positive length returns false and leaves out unchanged. Leading zero octets
// are skipped before the capacity check, so padding never causes a refusal. All-zero input gives
// zero and returns true.
bool FGInt::FromOctets(const uint8_t* octets, int64_t length, FGInt& out) {
    if (octets == nullptr || length <= 0) {
        return false;
    }
    int64_t first = 0;
    while (first < length && octets[first] == 0) {
        ++first;
    }
    const int64_t significant = length - first;
    if (significant > static_cast<int64_t>(sizeof(Limb)) * kMaxLimbs) {
        return false;
    }
    FGInt value;
    for (int64_t i = 0; i < significant; ++i) {
        const uint8_t octet = octets[length - 1 - i];
        // Octet i counted from the end goes to limb i / 8 at shift 8 * (i % 8). For example,
        // {0x0C, 0xA1} places 0xA1 at shift 0 and 0x0C at shift 8, giving 0x0CA1.
        value.limbs_[i / 8] |= static_cast<Limb>(octet) << (8 * (i % 8));
    }
    value.Normalize(kMaxLimbs);
    // out is written only once the value is complete and within capacity.
    out = value;
    return true;
}

int32_t FGInt::OctetLength() const {
    const int bits = BitLength();
    // Zero takes one octet, so ToOctets writes a single 0x00 for it. For example, 3233 has 12 bits
    // and so takes 2 octets.
    return bits == 0 ? 1 : (bits + 7) / 8;
}

void FGInt::ToOctets(uint8_t* out) const {
    const int32_t length = OctetLength();
    for (int32_t i = 0; i < length; ++i) {
        // The lowest octet is written last, which makes the output big-endian.
        out[length - 1 - i] = static_cast<uint8_t>(limbs_[i / 8] >> (8 * (i % 8)));
    }
}

int FGInt::BitLength() const {
    if (size_ == 0) {
        return 0;
    }
    // With 64-bit limbs and a top limb of 0x0CA1, the leading-zero count is 52 and the result is
    // 64 - 52 = 12 bits.
    return (size_ - 1) * kLimbBits + (kLimbBits - __builtin_clzll(limbs_[size_ - 1]));
}

bool FGInt::Bit(int index) const {
    // Indices past the stored limbs read as 0 instead of indexing outside the array.
    if (index < 0 || index >= size_ * kLimbBits) {
        return false;
    }
    return ((limbs_[index / kLimbBits] >> (index % kLimbBits)) & 1) != 0;
}

// There is no bounds check, so index must be below the full limb capacity. A bit above the top
// limb raises size_ to cover it.
void FGInt::SetBit(int index) {
    limbs_[index / kLimbBits] |= Limb{1} << (index % kLimbBits);
    if (index / kLimbBits >= size_) {
        size_ = index / kLimbBits + 1;
    }
}

// count must be at least the number of limbs that can be nonzero. The loop only trims downward
// from there.
void FGInt::Normalize(int count) {
    size_ = count;
    while (size_ > 0 && limbs_[size_ - 1] == 0) {
        --size_;
    }
}

// Ordering by Size() first holds only because both values are normalized.
int Compare(const FGInt& a, const FGInt& b) {
    if (a.Size() != b.Size()) {
        return a.Size() < b.Size() ? -1 : 1;
    }
    for (int i = a.Size() - 1; i >= 0; --i) {
        if (a.Limbs()[i] != b.Limbs()[i]) {
            return a.Limbs()[i] < b.Limbs()[i] ? -1 : 1;
        }
    }
    return 0;
}

// For example, adding 5 to zero sets limbs[0] to 5, and because i has reached Size() 0,
// Normalize(1) makes the size 1. A carry out of the top limb returns false, and the stored value
// has then wrapped.
bool AddSmall(FGInt& value, Limb addend) {
    Limb* limbs = value.MutableLimbs();
    Limb carry = addend;
    for (int i = 0; i < kMaxLimbs && carry != 0; ++i) {
        limbs[i] += carry;
        // After an unsigned wrap the sum is smaller than what was added, which shows the carry.
        carry = limbs[i] < carry ? 1 : 0;
        if (i >= value.Size()) {
            value.Normalize(i + 1);
        }
    }
    return carry == 0;
}

void SubtractSmall(FGInt& value, Limb subtrahend) {
    Limb* limbs = value.MutableLimbs();
    Limb borrow = subtrahend;
    // A borrow still left after the top limb is dropped, so the value must be at least the
    // subtrahend.
    for (int i = 0; i < value.Size() && borrow != 0; ++i) {
        const Limb before = limbs[i];
        limbs[i] = before - borrow;
        borrow = before < borrow ? 1 : 0;
    }
    value.Normalize(value.Size());
}

// Only the value's limbs are visited, so the value must be at least the subtrahend and at least as
// long.
void Subtract(FGInt& value, const FGInt& subtrahend) {
    Limb* limbs = value.MutableLimbs();
    Limb borrow = 0;
    for (int i = 0; i < value.Size(); ++i) {
        const Limb other = i < subtrahend.Size() ? subtrahend.Limbs()[i] : 0;
        const DoubleLimb difference = static_cast<DoubleLimb>(limbs[i]) - other - borrow;
        limbs[i] = static_cast<Limb>(difference);
        // A negative difference wraps, and its high half is then nonzero, which gives the borrow.
        borrow = static_cast<Limb>(difference >> kLimbBits) != 0 ? 1 : 0;
    }
    value.Normalize(value.Size());
}

bool MultiplySmall(FGInt& value, Limb factor) {
    Limb* limbs = value.MutableLimbs();
    Limb carry = 0;
    for (int i = 0; i < value.Size(); ++i) {
        const DoubleLimb product = static_cast<DoubleLimb>(limbs[i]) * factor + carry;
        limbs[i] = static_cast<Limb>(product);
        carry = static_cast<Limb>(product >> kLimbBits);
    }
    // When the carry needs a limb past kMaxLimbs, the function returns false with the lower limbs
    // already multiplied. Multiplying by 0 normalizes the value to size 0.
    if (carry != 0) {
        if (value.Size() == kMaxLimbs) {
            return false;
        }
        limbs[value.Size()] = carry;
        value.Normalize(value.Size() + 1);
    } else {
        value.Normalize(value.Size());
    }
    return true;
}

bool Multiply(const FGInt& a, const FGInt& b, FGInt& product) {
    // The check uses sizes only, so a product that needs a.Size() + b.Size() - 1 limbs can still
    // be refused.
    if (a.Size() + b.Size() > kMaxLimbs) {
        return false;
    }
    FGInt result;
    Limb* out = result.MutableLimbs();
    for (int i = 0; i < a.Size(); ++i) {
        Limb carry = 0;
        for (int j = 0; j < b.Size(); ++j) {
            const DoubleLimb sum =
                static_cast<DoubleLimb>(a.Limbs()[i]) * b.Limbs()[j] + out[i + j] + carry;
            out[i + j] = static_cast<Limb>(sum);
            carry = static_cast<Limb>(sum >> kLimbBits);
        }
        out[i + b.Size()] = carry;
    }
    result.Normalize(a.Size() + b.Size());
    // Building the product in a temporary lets product alias a or b.
    product = result;
    return true;
}

void ShiftRight(FGInt& value, int bits) {
    Limb* limbs = value.MutableLimbs();
    const int whole = bits / kLimbBits;
    const int part = bits % kLimbBits;
    const int size = value.Size();
    for (int i = 0; i < size; ++i) {
        const int source = i + whole;
        Limb shifted = source < size ? limbs[source] >> part : 0;
        // When part is 0 this step is skipped, because shifting a limb by its full width is
        // undefined. Limbs shifted in from past the top become zero.
        if (part != 0 && source + 1 < size) {
            shifted |= limbs[source + 1] << (kLimbBits - part);
        }
        limbs[i] = shifted;
    }
    value.Normalize(size);
}

Limb RemainderSmall(const FGInt& value, Limb divisor) {
    DoubleLimb remainder = 0;
    for (int i = value.Size() - 1; i >= 0; --i) {
        // remainder stays below divisor, so shifting it up by one limb still fits in DoubleLimb.
        remainder = ((remainder << kLimbBits) | value.Limbs()[i]) % divisor;
    }
    return static_cast<Limb>(remainder);
}

// The quotient replaces value and the remainder is returned. divisor must be nonzero.
Limb DivideSmall(FGInt& value, Limb divisor) {
    Limb* limbs = value.MutableLimbs();
    DoubleLimb remainder = 0;
    for (int i = value.Size() - 1; i >= 0; --i) {
        const DoubleLimb current = (remainder << kLimbBits) | limbs[i];
        // current is below divisor * 2^w, so each quotient digit fits in one limb.
        limbs[i] = static_cast<Limb>(current / divisor);
        remainder = current % divisor;
    }
    value.Normalize(value.Size());
    return static_cast<Limb>(remainder);
}

}  // namespace qvn::crypto
