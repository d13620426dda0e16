// The prime search of the key generation and its probable-prime test: trial
// division by the 1228 odd primes below 10000, then four rounds of the strong
// probable-prime test with bases drawn at random from the first 1227 of them.
// The search never tests its start value; the same start always gives the same
// prime, whichever bases are drawn.
//
//   qvn::crypto::FGInt prime;
//   if (qvn::crypto::NextPrime(start, prime)) { /* prime > start */ }
#pragma once

#include <stdint.h>

#include "crypto/fg_int.h"

namespace qvn::crypto {

inline constexpr int kSmallPrimeCount = 1228;  // odd primes below 10000
inline constexpr int kBasePrimeCount = 1227;   // bases: 3 to 9967

// The odd primes below 10000 in increasing order (3, 5, 7, ..., 9973).
const uint16_t* SmallPrimes();

// False when the value is a multiple of a small odd prime (the prime itself
// included).
bool PassesTrialDivision(const FGInt& candidate);

// Even values, 1 and values that fail the trial division or a round fail.
bool IsProbablePrime(const FGInt& candidate);

// The first value after start that passes the test: an even start is made odd
// first; then 2 is added before every test. False only when the search would
// run past the capacity.
bool NextPrime(const FGInt& start, FGInt& prime);

}  // namespace qvn::crypto
