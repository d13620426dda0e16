// The two secrets typed in the tool: the Security Key, stored only as the
// public RSA key string derived from it, and the settings password, stored
// as its MD5 digest; and the check of a typed settings password.
//
//   if (auto refusal = CheckSecretEntry(SecretKind::SecurityKey, first, second)) { ... }
//   DerivedSecret key = DeriveSecret(SecretKind::SecurityKey, typed);  // wipes `typed`
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/crypto_lib/octet_string.h"
#include "hostconfig/core/config_texts.h"

namespace qvn::hostconfig {

enum class SecretKind { SecurityKey = 1, SettingsPassword = 2 };

// The entry dialog's prompt (followed by ":") and caption for a kind.
std::string SecretPrompt(SecretKind kind);
std::string SecretCaption(SecretKind kind);

// Why the two typed texts cannot be taken: they differ, or they are empty.
std::optional<ConfigText> CheckSecretEntry(SecretKind kind, std::string_view first,
                                           std::string_view second);

// The key string or digest string of a typed secret, or the message that
// tells why the crypto library could not make it (value empty then).
struct DerivedSecret {
    OctetString value;
    std::string error;
};

// Wipes `typed` once it has been used.
DerivedSecret DeriveSecret(SecretKind kind, OctetString& typed);

enum class LoginVerdict {
    Passed,
    WrongPassword,  // the login stays open
    CryptoFailure,  // the login and the settings dialog close after `error`
};

struct LoginResult {
    LoginVerdict verdict = LoginVerdict::WrongPassword;
    std::string error;
};

// Compares the digest of the typed password with the stored one; wipes `typed`.
LoginResult CheckSettingsPassword(OctetString& typed, const OctetString& stored_hash);

}  // namespace qvn::hostconfig
