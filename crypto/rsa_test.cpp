// The steps of the key derivation against the intermediate values of the
// known-answer cases: seed, prime search starts and primes.
#include "crypto/rsa.h"

#include <gtest/gtest.h>

#include <string>

#include "crypto/fg_int.h"
#include "crypto/prime_search.h"
#include "crypto/test_vectors.h"

namespace qvn::crypto {
namespace {

using testing::FromHex;
using testing::Octets;
using testing::VectorGroup;

Octets MinimalOctets(const FGInt& value) {
    Octets octets(static_cast<size_t>(value.OctetLength()));
    value.ToOctets(octets.data());
    return octets;
}

TEST(RsaKeyDerivation, SeedPrimeStringsAndPrimesMatchVectors) {
    for (const auto& c : VectorGroup("rsa_keys")) {
        SCOPED_TRACE(c["id"].get<std::string>());
        const Octets key_text = FromHex(c["key_text"]);
        Octets seed(kGeneratorOctets);
        DeriveSeed(key_text.data(), c["key_length"], seed.data());
        EXPECT_EQ(seed, FromHex(c["seed"]));

        Octets p_string(kPrimeStringOctets), q_string(kPrimeStringOctets);
        BuildPrimeStrings(seed.data(), p_string.data(), q_string.data());
        EXPECT_EQ(p_string, FromHex(c["p_string"]));
        EXPECT_EQ(q_string, FromHex(c["q_string"]));

        for (const auto& [start, expected] :
             {std::pair{p_string, FromHex(c["p"])}, std::pair{q_string, FromHex(c["q"])}}) {
            FGInt start_value, prime;
            ASSERT_TRUE(FGInt::FromOctets(start.data(), kPrimeStringOctets, start_value));
            ASSERT_TRUE(NextPrime(start_value, prime));
            EXPECT_EQ(MinimalOctets(prime), expected);
        }
    }
}

TEST(RsaKeyDerivation, KeyPairIsConsistent) {
    const Octets key_text = {'k', 'e', 'y'};
    RsaKeyPair pair;
    ASSERT_TRUE(CreateRsaKeyPair(key_text.data(), 3, pair));
    ASSERT_EQ(pair.public_exponent.Size(), 1);
    const uint64_t e = pair.public_exponent.Limbs()[0];
    EXPECT_EQ(e % 2, 1u);
    EXPECT_GE(e, 24587531218223u);
    EXPECT_FALSE(CreateRsaKeyPair(key_text.data(), 0, pair));
}

}  // namespace
}  // namespace qvn::crypto
