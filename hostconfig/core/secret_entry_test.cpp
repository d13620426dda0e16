/*
 * Tests secret entry with the built crypto library and with a library path that does not exist.
 * The tests cover the refusals for differing or empty texts, the prompt and caption texts, the
 * derived key and digest, the wiping of the typed text, and the login verdicts, including the
 * message shown when the library cannot be loaded.
 */
#include "hostconfig/core/secret_entry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "common/crypto_lib/crypto_lib.h"

namespace qvn::hostconfig {
namespace {

// Points the binding at the built library, or at a missing file.
class CryptoLibrary {
  public:
    // Overwrites QVN_CRYPTO_LIBRARY with the library built in QVN_BIN_DIR or with a path that does
    // not exist. The destructor unsets it, so the scope of each object decides which library a
    // test uses.
    explicit CryptoLibrary(bool present) {
        setenv("QVN_CRYPTO_LIBRARY", present ? QVN_BIN_DIR "/libqvn_crypto.so" : "/nonexistent.so",
               1);
    }
    ~CryptoLibrary() { unsetenv("QVN_CRYPTO_LIBRARY"); }
};

TEST(SecretEntryTest, ChecksTheTwoTypedTexts) {
    const struct {
        SecretKind kind;
        const char* first;
        const char* second;
        std::optional<ConfigText> refusal;
    } cases[] = {
        {SecretKind::SecurityKey, "k", "k", std::nullopt},
        {SecretKind::SecurityKey, "", "", ConfigText::KeyTooShort},
        {SecretKind::SecurityKey, "secret1", "secret2", ConfigText::KeyMismatch},
        {SecretKind::SecurityKey, "", "x", ConfigText::KeyMismatch},
        {SecretKind::SettingsPassword, "", "", ConfigText::PasswordTooShort},
        {SecretKind::SettingsPassword, "abc", "abd", ConfigText::PasswordMismatch},
        {SecretKind::SettingsPassword, "abc", "abc", std::nullopt},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(CheckSecretEntry(row.kind, row.first, row.second), row.refusal)
            << row.first << " / " << row.second;
    }
    EXPECT_EQ(SecretPrompt(SecretKind::SecurityKey),
              "New Security Key (recommended at least 8 symbols):");
    EXPECT_EQ(SecretCaption(SecretKind::SettingsPassword), "QVN-Host - Changing of the Password");
}

TEST(SecretEntryTest, DerivesThePublicKeyTheAdminsPrivateKeyMatches) {
    const CryptoLibrary library(true);
    OctetString typed = "correct horse battery staple";
    const DerivedSecret key = DeriveSecret(SecretKind::SecurityKey, typed);
    EXPECT_TRUE(typed.empty());
    ASSERT_EQ(key.error, "");
    EXPECT_EQ(key.value, crypto_lib::RSAKeyStringFromText("correct horse battery staple", true));
    const OctetString private_key =
        crypto_lib::RSAKeyStringFromText("correct horse battery staple", false);
    // Same modulus: the tail of both key strings.
    const size_t modulus_length = static_cast<uint8_t>(key.value[1]);
    EXPECT_EQ(key.value.substr(key.value.size() - modulus_length),
              private_key.substr(private_key.size() - modulus_length));

    // A settings password is derived as plain MD5 of the typed text, so the result must equal a
    // direct library call.
    OctetString password = "pw";
    EXPECT_EQ(DeriveSecret(SecretKind::SettingsPassword, password).value,
              crypto_lib::MD5OfText("pw"));
}

TEST(SecretEntryTest, AMissingLibraryTakesNoSecret) {
    const CryptoLibrary library(false);
    // Both kinds fail alike without the library: the value is empty and the message names the
    // missing library.
    for (SecretKind kind : {SecretKind::SecurityKey, SecretKind::SettingsPassword}) {
        OctetString typed = "key";
        const DerivedSecret derived = DeriveSecret(kind, typed);
        EXPECT_TRUE(derived.value.empty());
        EXPECT_EQ(derived.error, "Can't find QVN_CRYPTO.DLL. Operation is impossible");
    }
}

TEST(SecretEntryTest, LoginComparesDigests) {
    // The stored digest is computed inside the block while the library is present, so it stays
    // usable after the library is pointed elsewhere.
    OctetString stored;
    {
        const CryptoLibrary library(true);
        stored = crypto_lib::MD5OfText("letmein");
        OctetString right = "letmein";
        EXPECT_EQ(CheckSettingsPassword(right, stored).verdict, LoginVerdict::Passed);
        OctetString wrong = "letmeout";
        EXPECT_EQ(CheckSettingsPassword(wrong, stored).verdict, LoginVerdict::WrongPassword);
        OctetString empty;
        // While the library works, an empty password gets a real digest that differs from the
        // stored one, so it is simply wrong.
        EXPECT_EQ(CheckSettingsPassword(empty, stored).verdict, LoginVerdict::WrongPassword);
    }
    // With the library gone, even the right password cannot be digested, so the verdict is
    // CryptoFailure with the no-library message rather than WrongPassword.
    const CryptoLibrary missing(false);
    OctetString typed = "letmein";
    const LoginResult result = CheckSettingsPassword(typed, stored);
    EXPECT_EQ(result.verdict, LoginVerdict::CryptoFailure);
    EXPECT_EQ(result.error, "Can't find QVN_CRYPTO.DLL. Operation is impossible");
}

}  // namespace
}  // namespace qvn::hostconfig
