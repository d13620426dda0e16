#include "crypto/prime_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/fg_int.h"

namespace qvn::crypto {
namespace {

// A number from its hexadecimal digits.
FGInt Hex(const std::string& digits) {
    std::vector<uint8_t> octets;
    const std::string even = digits.size() % 2 != 0 ? "0" + digits : digits;
    for (size_t i = 0; i < even.size(); i += 2) {
        octets.push_back(static_cast<uint8_t>(std::stoul(even.substr(i, 2), nullptr, 16)));
    }
    FGInt value;
    EXPECT_TRUE(FGInt::FromOctets(octets.data(), static_cast<int64_t>(octets.size()), value));
    return value;
}

const std::string kMersenne127 = "7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";           // prime
const std::string kThreeMersenne127 = "17FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFD";     // 3 (2^127 - 1)
const std::string kNextAfterMersenne127 = "8000000000000000000000000000001D";  // 2^127 + 29

TEST(PrimeSearch, SmallPrimeTableHoldsTheOddPrimesBelow10000) {
    EXPECT_EQ(SmallPrimes()[0], 3);
    EXPECT_EQ(SmallPrimes()[1], 5);
    EXPECT_EQ(SmallPrimes()[kBasePrimeCount - 1], 9967);
    EXPECT_EQ(SmallPrimes()[kSmallPrimeCount - 1], 9973);
}

TEST(PrimeSearch, ProbablePrimeTest) {
    struct Case {
        const char* name;
        std::string value;
        bool passes_trial_division;
        bool probable_prime;
    };
    const Case cases[] = {
        {"2^127 - 1", kMersenne127, true, true},
        {"3 (2^127 - 1)", kThreeMersenne127, false, false},
        // (2^61 - 1)(2^89 - 1): no small factor, so only the rounds reject it.
        {"product of two large primes", "3FFFFFFFFFFFFFFDFFFFFFE000000000000001", true, false},
        {"even", "80000000000000000000000000000000", true, false},
        {"1", "1", true, false},
        {"2", "2", true, false},
        {"a table prime", "26F5", false, false},                  // 9973
        {"the first prime above the table", "2717", true, true},  // 10007
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FGInt value = Hex(c.value);
        if (value.IsOdd()) {
            EXPECT_EQ(PassesTrialDivision(value), c.passes_trial_division);
        }
        EXPECT_EQ(IsProbablePrime(value), c.probable_prime);
    }
}

TEST(PrimeSearch, NextPrimeNeverTestsItsStart) {
    struct Case {
        const char* name;
        std::string start;
        std::string prime;
    };
    const Case cases[] = {
        {"odd start: start + 2 is tested first", "7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFD", kMersenne127},
        {"prime start is skipped", kMersenne127, kNextAfterMersenne127},
        {"even start: start + 3 is tested first", "7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFC", kMersenne127},
        {"even start: start + 1 is never tested", "7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFE",
         kNextAfterMersenne127},
        {"table primes fail the trial division", "0", "2717"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FGInt prime;
        ASSERT_TRUE(NextPrime(Hex(c.start), prime));
        EXPECT_EQ(Compare(prime, Hex(c.prime)), 0);
    }
}

}  // namespace
}  // namespace qvn::crypto
