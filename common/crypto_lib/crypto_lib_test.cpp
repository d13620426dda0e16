/*
 * Tests the crypto_lib routines with libraries chosen by path: a missing file, QVN_STUB_NO_EXPORTS
 * and QVN_STUB_OVERSIZE. These tests check the result codes, the refusals made before loading and
 * the limits on output. RealCryptoLibraryTest runs the real library against known-answer vectors
 * from LoadVectorGroup and is skipped when the build lacks the library. Each test constructs a
 * ScopedCryptoLibrary with the path it wants. Output buffers are prefilled with 0xEE, so any octet
 * written outside the reported count shows up in the comparisons.
 */
#include "common/crypto_lib/crypto_lib.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "common/crypto_lib/crypto_test_vectors.h"
#include "common/crypto_lib/rsa_key_string.h"

namespace qvn::crypto_lib {
namespace {

using testing::FromHex;
using testing::kRealLibrary;
using testing::LoadVectorGroup;
using testing::OctetsFromHex;
using testing::ScopedCryptoLibrary;

// e = 3, n = 3233: a well-formed key string for calls that must not care.
const OctetString kSmallKeyString = FromHex("0102030CA1");
// A key of one repeated octet is enough here, since these calls only need its length to pass.
const OctetString kGOSTKey(kGOSTKeyOctets, '\x5A');

// This is a local copy, because the routine of the same name in crypto_lib.cpp sits in an
// anonymous namespace.
std::span<const uint8_t> OctetsOf(const OctetString& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

bool IsLoaded(const std::string& path) {
    // RTLD_NOLOAD returns a handle only when the library is already loaded and never loads it; the
    // dlclose drops the reference this dlopen added.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    dlclose(handle);
    return true;
}

// One row per way of being unavailable, pairing the code the string routines expect with the code
// the count routines expect.
struct UnavailableCodes {
    const char* name;
    std::string path;
    OctetString text_code;
    int32_t count_code;
};

TEST(CryptoLibTest, MissingLibraryOrExportGivesItsCodes) {
    // The folder under TempDir does not exist, so loading fails and gives 1/-1. The no-exports
    // library loads but has nothing to call, so it gives 2/-2.
    const UnavailableCodes cases[] = {
        {"missing file", ::testing::TempDir() + "no-such-folder/libqvn_crypto.so", "1", -1},
        {"no exports", QVN_STUB_NO_EXPORTS, "2", -2},
    };
    for (const UnavailableCodes& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        const ScopedCryptoLibrary library(test_case.path);
        const std::vector<uint8_t> input(16, 7);
        std::vector<uint8_t> output(64);
        std::array<uint8_t, kDigestOctets> digest{};

        EXPECT_EQ(MD5OfText("abc"), test_case.text_code);
        EXPECT_EQ(MD5OfBuffer(input, digest), test_case.count_code);
        EXPECT_EQ(RSAKeyStringFromText("key", true), test_case.text_code);
        EXPECT_EQ(RSAEncryptBuffer(input, output, kSmallKeyString), test_case.count_code);
        EXPECT_EQ(RSADecryptBuffer(input, output, kSmallKeyString), test_case.count_code);
        EXPECT_EQ(GOSTBuffer(input, output, kGOSTKey, true), test_case.count_code);
        // ConvertRadix64 expects "-1" and NextOctetBlock expects empty in both rows, because those
        // routines do not tell the two causes apart.
        EXPECT_EQ(ConvertRadix64("abc", true), kRadix64UnavailableText);
        EXPECT_EQ(ConvertRadix64("mlER", false), kRadix64UnavailableText);
        EXPECT_EQ(NextOctetBlock(OctetString(8, '\0')), "");
        // This checks that no routine leaves the library loaded after it returns.
        EXPECT_FALSE(IsLoaded(test_case.path)) << "the library stayed loaded";
    }
}

// Inputs the library may not be given are refused before it is loaded: with
// a library that lacks every export, they give 0 or empty instead of -2.
TEST(CryptoLibTest, RefusedInputsNeverReachTheLibrary) {
    // Any call that got as far as this library would return -2, so 0 or empty proves the input was
    // refused earlier.
    const ScopedCryptoLibrary library(QVN_STUB_NO_EXPORTS);
    const std::vector<uint8_t> input(16, 7);
    std::vector<uint8_t> output(64);
    // Each hex string is a key string the routines must refuse before calling the library.
    const char* short_key_strings[] = {
        "",         "01", "0102", "0102030C", "FFFF030CA1", "00020CA1", "010003",
        "01010301",  // a modulus of 1 bit
    };
    for (const char* hex : short_key_strings) {
        const OctetString key_string = FromHex(hex);
        EXPECT_EQ(RSAEncryptBuffer(input, output, key_string), 0) << hex;
        EXPECT_EQ(RSADecryptBuffer(input, output, key_string), 0) << hex;
    }
    EXPECT_EQ(RSAKeyStringFromText("", true), "");
    EXPECT_EQ(ConvertRadix64("", true), "");
    EXPECT_EQ(ConvertRadix64("", false), "");
    EXPECT_EQ(NextOctetBlock(OctetString(7, '\0')), "");
    EXPECT_EQ(NextOctetBlock(OctetString(9, '\0')), "");
    // Both calls use 16 input octets, which form two whole blocks: the first call has a 31-octet
    // key, and the second has a 15-octet output that is one short of those blocks.
    EXPECT_EQ(GOSTBuffer(input, output, OctetString(31, 'k'), true), 0);
    EXPECT_EQ(GOSTBuffer(input, std::span(output).first(15), kGOSTKey, true), 0);
}

// Results a library reports beyond what may be written are failures, and
// the caller's buffer stays as it was.
TEST(CryptoLibTest, OversizeResultsAreRefused) {
    // This library reports lengths beyond what the routines may accept.
    const ScopedCryptoLibrary library(QVN_STUB_OVERSIZE);
    const std::vector<uint8_t> input(16, 7);
    std::vector<uint8_t> output(1000, 0xEE);

    EXPECT_EQ(RSAKeyStringFromText("key", true), "");
    EXPECT_EQ(RSAKeyStringFromText("key", false), "");
    EXPECT_EQ(RSAEncryptBuffer(input, output, kSmallKeyString), 0);
    EXPECT_EQ(ConvertRadix64("abc", true), "");
    EXPECT_EQ(ConvertRadix64("mlER", false), "");
    // Every octet still being 0xEE shows that nothing was copied on any refused result.
    EXPECT_EQ(output, std::vector<uint8_t>(1000, 0xEE));
}

// The stand-in's Decrypt_RSA writes and reports as many octets as it reads.
TEST(CryptoLibTest, DecryptResultMustFitTheCallersBufferAndAtMost255Octets) {
    const ScopedCryptoLibrary library(QVN_STUB_OVERSIZE);
    struct Case {
        size_t input_octets;
        size_t capacity;
        int32_t result;
    };
    const Case cases[] = {
        {10, 10, 10}, {10, 9, 0}, {255, 255, 255}, {256, 300, 0}, {0, 4, 0},
    };
    for (const Case& test_case : cases) {
        SCOPED_TRACE(::testing::Message()
                     << test_case.input_octets << " into " << test_case.capacity);
        const std::vector<uint8_t> input(test_case.input_octets, 1);
        // Eight guard octets past the span reveal any write beyond the capacity given.
        std::vector<uint8_t> buffer(test_case.capacity + 8, 0xEE);
        const std::span<uint8_t> output = std::span(buffer).first(test_case.capacity);
        EXPECT_EQ(RSADecryptBuffer(input, output, kSmallKeyString), test_case.result);
        const size_t written = size_t(test_case.result);
        // Octets inside the reported count must hold what the library wrote, and everything after
        // them, guard octets included, must still be 0xEE.
        EXPECT_EQ(std::count(buffer.begin(), buffer.begin() + ptrdiff_t(written), 0xAB),
                  ptrdiff_t(written));
        EXPECT_TRUE(std::all_of(buffer.begin() + ptrdiff_t(written), buffer.end(),
                                [](uint8_t octet) { return octet == 0xEE; }));
    }
}

class RealCryptoLibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!QVN_HAVE_CRYPTO_LIBRARY) {
            GTEST_SKIP() << "the crypto library is not part of this build";
        }
    }

    // The member is built with the fixture before SetUp, so the library path is set even for a
    // test that is then skipped.
    ScopedCryptoLibrary library_{kRealLibrary};
};

TEST_F(RealCryptoLibraryTest, KeyStringsFromTextMatchKnownKeys) {
    for (const auto& test_case : LoadVectorGroup("rsa_keys")) {
        SCOPED_TRACE(test_case["id"].get<std::string>());
        // After hex decoding, only the first key_length octets are used as the key text.
        const OctetString key_text =
            FromHex(test_case["key_text"]).substr(0, test_case["key_length"].get<size_t>());
        EXPECT_EQ(HexOfOctets(RSAKeyStringFromText(key_text, true)),
                  test_case["public_key_string"]);
        EXPECT_EQ(HexOfOctets(RSAKeyStringFromText(key_text, false)),
                  test_case["private_key_string"]);
    }
}

TEST_F(RealCryptoLibraryTest, RSARoundTripsEitherHalfFirst) {
    OctetString public_key = RSAKeyStringFromText("Round trip key", true);
    OctetString private_key = RSAKeyStringFromText("Round trip key", false);
    // More than two octets rules out an empty result and the one-character codes "1" and "2".
    ASSERT_GT(public_key.size(), 2u);
    ASSERT_GT(private_key.size(), 2u);
    const std::vector<uint8_t> digest = OctetsFromHex("00B04EC0ADE3D49B4A079F0E207D5E28");
    // Both orders are run, checking that either half of the key pair undoes the other.
    const std::pair<const OctetString*, const OctetString*> orders[] = {
        {&public_key, &private_key}, {&private_key, &public_key}};
    for (const auto& [first, second] : orders) {
        std::vector<uint8_t> cipher(64);
        const int32_t cipher_length = RSAEncryptBuffer(digest, cipher, *first);
        ASSERT_GT(cipher_length, 0);
        ASSERT_LE(cipher_length, 40);
        cipher.resize(size_t(cipher_length));

        std::vector<uint8_t> plain(digest.size());
        EXPECT_EQ(RSADecryptBuffer(cipher, plain, *second), int32_t(digest.size()));
        EXPECT_EQ(plain, digest);

        // A buffer one octet short must give 0 and stay untouched, even though decryption itself
        // would succeed.
        std::vector<uint8_t> too_small(digest.size() - 1, 0xEE);
        EXPECT_EQ(RSADecryptBuffer(cipher, too_small, *second), 0);
        EXPECT_EQ(too_small, std::vector<uint8_t>(digest.size() - 1, 0xEE));
    }
    WipeOctets(private_key);
}

TEST_F(RealCryptoLibraryTest, TransformsMatchKnownAnswers) {
    for (const auto& test_case : LoadVectorGroup("rsa_transform")) {
        SCOPED_TRACE(test_case["id"].get<std::string>());
        const auto exponent = OctetsFromHex(test_case["exponent"]);
        const auto modulus = OctetsFromHex(test_case["modulus"]);
        const OctetString key_string = MakeKeyString(exponent, modulus);
        const auto input = OctetsFromHex(test_case["input"]);
        std::vector<uint8_t> output(300, 0xEE);
        const int32_t result = test_case["function"] == "encrypt"
                                   ? RSAEncryptBuffer(input, output, key_string)
                                   : RSADecryptBuffer(input, output, key_string);
        EXPECT_EQ(result, test_case["result"].get<int32_t>());
        // std::max makes a negative code resize the buffer to nothing, so the expected output for
        // such a vector is empty hex.
        output.resize(size_t(std::max(result, 0)));
        EXPECT_EQ(HexOfOctets(OctetString(output.begin(), output.end())), test_case["output"]);
    }
}

TEST_F(RealCryptoLibraryTest, DigestsRadix64AndGeneratorMatchKnownAnswers) {
    for (const auto& test_case : LoadVectorGroup("md5")) {
        // Vectors with a negative length are skipped.
        if (test_case["length"].get<int>() < 0) {
            continue;
        }
        SCOPED_TRACE(test_case["id"].get<std::string>());
        const OctetString input = FromHex(test_case["input"]);
        EXPECT_EQ(HexOfOctets(MD5OfText(input)), test_case["digest"]);
        std::array<uint8_t, kDigestOctets> digest{};
        // The buffer form must give 16 and the same digest as the string form.
        EXPECT_EQ(MD5OfBuffer(OctetsOf(input), digest), 16);
        EXPECT_EQ(HexOfOctets(OctetString(digest.begin(), digest.end())), test_case["digest"]);
    }
    for (const char* group : {"radix64_encode", "radix64_decode"}) {
        for (const auto& test_case : LoadVectorGroup(group)) {
            if (test_case["length"].get<int>() < 0) {
                continue;
            }
            SCOPED_TRACE(test_case["id"].get<std::string>());
            const bool to_radix64 = std::string(group) == "radix64_encode";
            EXPECT_EQ(HexOfOctets(ConvertRadix64(FromHex(test_case["input"]), to_radix64)),
                      test_case["output"]);
        }
    }
    for (const auto& test_case : LoadVectorGroup("prng_step")) {
        SCOPED_TRACE(test_case["id"].get<std::string>());
        EXPECT_EQ(HexOfOctets(NextOctetBlock(FromHex(test_case["input"]))), test_case["output"]);
    }
}

// Separate buffers keep the octets behind the last whole block; in place
// the result is the vector's output.
TEST_F(RealCryptoLibraryTest, GOSTMatchesKnownAnswersAndKeepsTheTail) {
    for (const auto& test_case : LoadVectorGroup("gost")) {
        if (test_case["length"].get<int>() < 0) {
            continue;
        }
        SCOPED_TRACE(test_case["id"].get<std::string>());
        const OctetString key = FromHex(test_case["key"]);
        const bool encrypt = test_case["encrypt"].get<int>() == 1;
        std::vector<uint8_t> input = OctetsFromHex(test_case["input"]);
        const std::string expected = test_case["output"];
        // The whole-block length is computed as GOSTBuffer computes it.
        const size_t whole = input.size() - input.size() % 8;

        std::vector<uint8_t> output(input.size(), 0xEE);
        EXPECT_EQ(GOSTBuffer(input, output, key, encrypt), int32_t(input.size()));
        std::vector<uint8_t> expected_separate = OctetsFromHex(expected);
        // With separate buffers, the tail of output keeps its 0xEE fill, so the expected octets
        // past the whole blocks are replaced with 0xEE.
        std::fill(expected_separate.begin() + ptrdiff_t(whole), expected_separate.end(), 0xEE);
        EXPECT_EQ(output, expected_separate);

        // In place, the tail keeps the input's own octets, so the whole expected output must
        // match.
        EXPECT_EQ(GOSTBuffer(input, input, key, encrypt), int32_t(input.size()));
        EXPECT_EQ(HexOfOctets(OctetString(input.begin(), input.end())), expected);
    }
}

}  // namespace
}  // namespace qvn::crypto_lib
