#include "crypto/prime_search.h"

#include <string.h>
#include <time.h>

#include "crypto/montgomery.h"

namespace qvn::crypto {
namespace {

constexpr int kSmallPrimeLimit = 10000;
constexpr int kStrongRounds = 4;
constexpr int kSieveWindow = 1024;  // odd candidates marked per sieve pass

struct SmallPrimeTable {
    uint16_t primes[kSmallPrimeCount] = {};
};

constexpr SmallPrimeTable MakeSmallPrimeTable() {
    bool composite[kSmallPrimeLimit] = {};
    SmallPrimeTable table;
    int count = 0;
    for (int value = 3; value < kSmallPrimeLimit; value += 2) {
        if (composite[value]) {
            continue;
        }
        table.primes[count++] = static_cast<uint16_t>(value);
        for (int multiple = value * value; multiple < kSmallPrimeLimit; multiple += 2 * value) {
            composite[multiple] = true;
        }
    }
    return table;
}

constexpr SmallPrimeTable kSmallPrimeTable = MakeSmallPrimeTable();
static_assert(kSmallPrimeTable.primes[kSmallPrimeCount - 1] == 9973);
static_assert(kSmallPrimeTable.primes[kBasePrimeCount - 1] == 9967);

// Remainder by a divisor below 2^32, in 32-bit steps so that every division
// is a native 64-bit one.
uint32_t RemainderBySmall(const FGInt& value, uint32_t divisor) {
    uint64_t remainder = 0;
    for (int i = value.Size() - 1; i >= 0; --i) {
        const Limb limb = value.Limbs()[i];
        remainder = ((remainder << 32) | (limb >> 32)) % divisor;
        remainder = ((remainder << 32) | (limb & 0xFFFFFFFFu)) % divisor;
    }
    return static_cast<uint32_t>(remainder);
}

// Draws the bases of one test. It lives on the stack of that test and is
// seeded from the clock when the test starts, so threads never share it.
class BaseSource {
  public:
    BaseSource() {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        state_ =
            static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
    }

    // An index into the first kBasePrimeCount small primes, each equally likely.
    int DrawIndex() {
        constexpr uint64_t kLimit = UINT64_MAX - UINT64_MAX % kBasePrimeCount;
        uint64_t value = Next();
        while (value >= kLimit) {
            value = Next();
        }
        return static_cast<int>(value % kBasePrimeCount);
    }

  private:
    uint64_t Next() {  // splitmix64
        uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    uint64_t state_ = 0;
};

// One round: base^m, then up to s - 1 squarings looking for n - 1.
bool PassesRound(const MontgomeryModulus& modulus, const Residue& minus_one, Limb base_value,
                 const uint8_t* odd_part, int32_t odd_part_length, int twos) {
    Residue base;
    modulus.ToResidue(FGInt(base_value), base);
    Residue z;
    modulus.PowerResidue(base, odd_part, odd_part_length, z);
    if (modulus.Equal(z, modulus.One()) || modulus.Equal(z, minus_one)) {
        return true;
    }
    for (int squaring = 0; squaring < twos - 1; ++squaring) {
        modulus.Multiply(z, z, z);
        if (modulus.Equal(z, minus_one)) {
            return true;
        }
        if (modulus.Equal(z, modulus.One())) {
            return false;
        }
    }
    return false;
}

// The rounds of the test for an odd candidate above every base.
bool PassesStrongRounds(const FGInt& candidate) {
    FGInt minus_one_value = candidate;
    SubtractSmall(minus_one_value, 1);
    FGInt odd_part = minus_one_value;
    int twos = 0;
    while (!odd_part.IsOdd()) {
        ShiftRight(odd_part, 1);
        ++twos;
    }
    uint8_t exponent[kMaxLimbs * sizeof(Limb)];
    const int32_t exponent_length = odd_part.OctetLength();
    odd_part.ToOctets(exponent);

    const MontgomeryModulus modulus(candidate);
    Residue minus_one;
    modulus.ToResidue(minus_one_value, minus_one);
    BaseSource source;
    bool passed = true;
    for (int round = 0; round < kStrongRounds && passed; ++round) {
        const Limb base = kSmallPrimeTable.primes[source.DrawIndex()];
        passed = PassesRound(modulus, minus_one, base, exponent, exponent_length, twos);
    }
    explicit_bzero(exponent, sizeof exponent);
    return passed;
}

}  // namespace

const uint16_t* SmallPrimes() {
    return kSmallPrimeTable.primes;
}

bool PassesTrialDivision(const FGInt& candidate) {
    for (uint16_t prime : kSmallPrimeTable.primes) {
        if (RemainderBySmall(candidate, prime) == 0) {
            return false;
        }
    }
    return true;
}

bool IsProbablePrime(const FGInt& candidate) {
    if (!candidate.IsOdd() || Compare(candidate, FGInt(1)) == 0) {
        return false;
    }
    return PassesTrialDivision(candidate) && PassesStrongRounds(candidate);
}

// Trial division of the candidates start + 2j is done by a sieve: the
// remainders of the odd start are computed once, then every window of
// candidates is marked from them. The outcome is the same as dividing each
// candidate in turn.
bool NextPrime(const FGInt& start, FGInt& prime) {
    FGInt odd_start = start;
    if (!odd_start.IsOdd() && !AddSmall(odd_start, 1)) {
        return false;
    }
    uint16_t remainders[kSmallPrimeCount];
    for (int i = 0; i < kSmallPrimeCount; ++i) {
        remainders[i] =
            static_cast<uint16_t>(RemainderBySmall(odd_start, kSmallPrimeTable.primes[i]));
    }
    bool found = false;
    bool exhausted = false;
    bool divisible[kSieveWindow + 1];
    for (Limb steps_done = 0; !found && !exhausted; steps_done += kSieveWindow) {
        memset(divisible, 0, sizeof divisible);
        for (int i = 0; i < kSmallPrimeCount; ++i) {
            const uint32_t p = kSmallPrimeTable.primes[i];
            // Smallest j >= 1 with remainder + 2j = 0 (mod p); (p + 1) / 2 is 1/2 mod p.
            uint32_t j = (p - remainders[i]) % p * ((p + 1) / 2) % p;
            for (j = j == 0 ? p : j; j <= kSieveWindow; j += p) {
                divisible[j] = true;
            }
            remainders[i] = static_cast<uint16_t>((remainders[i] + 2 * kSieveWindow) % p);
        }
        for (int j = 1; j <= kSieveWindow && !found && !exhausted; ++j) {
            if (divisible[j]) {
                continue;
            }
            FGInt candidate = odd_start;
            if (!AddSmall(candidate, 2 * (steps_done + static_cast<Limb>(j)))) {
                exhausted = true;
            } else if (PassesStrongRounds(candidate)) {
                prime = candidate;
                found = true;
            }
        }
    }
    explicit_bzero(remainders, sizeof remainders);
    explicit_bzero(divisible, sizeof divisible);
    return found;
}

}  // namespace qvn::crypto
