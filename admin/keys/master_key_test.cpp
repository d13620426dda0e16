/*
 * Tests the Master Key functions against stored vectors, padding lengths, unusable input and a
 * missing crypto library, with the library loaded once for each test.
 */
#include "admin/keys/master_key.h"

#include <gtest/gtest.h>

#include "common/crypto_lib/crypto_lib.h"
#include "common/crypto_lib/crypto_test_vectors.h"
#include "common/platform/platform_test_support.h"

namespace qvn::admin {
namespace {

using crypto_lib::testing::FromHex;
using crypto_lib::testing::LoadVectorGroup;
using crypto_lib::testing::ScopedCryptoLibrary;

class MasterKeyTest : public ::testing::Test {
  protected:
    ScopedCryptoLibrary library_{QVN_BIN_DIR "/libqvn_crypto.so"};
};

TEST_F(MasterKeyTest, DeriveWorkingKeyMatchesTheVectors) {
    // Each vector maps a hex Master Key to its expected hex working key, and the id names a
    // failing vector.
    for (const auto& test : LoadVectorGroup("derive_working_key")) {
        EXPECT_EQ(HexOfOctets(DeriveWorkingKey(FromHex(test.at("master_key")))),
                  test.at("working_key").get<std::string>())
            << test.at("id");
    }
}

TEST_F(MasterKeyTest, SealAndOpenMatchTheVectors) {
    for (const auto& test : LoadVectorGroup("seal_key")) {
        const OctetString key_string = FromHex(test.at("private_key_string"));
        const OctetString working_key = FromHex(test.at("working_key"));
        const std::optional<OctetString> sealed = SealKey(key_string, working_key);
        ASSERT_TRUE(sealed) << test.at("id");
        EXPECT_EQ(HexOfOctets(*sealed), test.at("sealed").get<std::string>()) << test.at("id");
        // Opening gives back the zero-padded string, not the original length, so it is compared
        // with the vector's padded form.
        EXPECT_EQ(OpenKey(*sealed, working_key), FromHex(test.at("padded"))) << test.at("id");
    }
}

TEST_F(MasterKeyTest, SealedLengthIsTheNextMultipleOfEightAbove) {
    const OctetString working_key = DeriveWorkingKey("Master-8");
    // Already a multiple of 8, 48 still gains a full block of zeros and seals to 56.
    for (const auto& [length, sealed_length] :
         {std::pair{48u, 56u}, {49u, 56u}, {47u, 48u}, {1u, 8u}}) {
        EXPECT_EQ(SealKey(OctetString(length, 'k'), working_key)->size(), sealed_length) << length;
    }
}

TEST_F(MasterKeyTest, UnusableInputsGiveNothing) {
    const OctetString working_key = DeriveWorkingKey("Master-8");
    // "short-7" is 7 octets, one below kMinMasterKeyOctets.
    EXPECT_EQ(DeriveWorkingKey("short-7"), "");
    EXPECT_EQ(SealKey("key", "not 32 octets"), std::nullopt);
    // 12 octets is not a multiple of 8, and an empty sealed key is refused as well.
    EXPECT_EQ(OpenKey(OctetString(12, 'x'), working_key), std::nullopt);
    EXPECT_EQ(OpenKey("", working_key), std::nullopt);
    {
        // Within this scope the library cannot be loaded, so derivation and sealing fail. A
        // non-empty text then counts as NoLibrary rather than Wrong.
        ScopedCryptoLibrary missing("/nonexistent/libqvn_crypto.so");
        EXPECT_EQ(DeriveWorkingKey("Master-8"), "");
        EXPECT_EQ(SealKey("key", working_key), std::nullopt);
        EXPECT_EQ(CheckMasterKey("Master-8", crypto_lib::MD5OfText("x")),
                  MasterKeyCheck::NoLibrary);
    }
}

TEST_F(MasterKeyTest, MasterKeyCheckComparesDigestsExactly) {
    const OctetString stored = crypto_lib::MD5OfText("Master-8");
    EXPECT_EQ(CheckMasterKey("Master-8", stored), MasterKeyCheck::Matches);
    EXPECT_EQ(CheckMasterKey("master-8", stored), MasterKeyCheck::Wrong);
    // Case matters, and an empty text is Wrong even though its digest differs only by content.
    EXPECT_EQ(CheckMasterKey("", stored), MasterKeyCheck::Wrong);
}

TEST_F(MasterKeyTest, TheStoreHoldsOnlyTheDerivedKey) {
    WorkingKeyStore store;
    EXPECT_TRUE(store.Empty());
    store.SetFromMasterKey("Master-8");
    EXPECT_EQ(store.Copy(), DeriveWorkingKey("Master-8"));
    // "tiny" is too short, so the earlier key is replaced by an empty one rather than kept.
    store.SetFromMasterKey("tiny");
    EXPECT_TRUE(store.Empty());
    store.SetFromMasterKey("Master-8");
    store.Clear();
    // Clear leaves the store holding an empty key.
    EXPECT_EQ(store.Copy(), "");
}

}  // namespace
}  // namespace qvn::admin
