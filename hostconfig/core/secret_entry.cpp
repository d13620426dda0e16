/*
 * Handles the two typed secrets. CheckSecretEntry refuses entries that differ or are empty.
 * DeriveSecret turns an accepted secret into an RSA public key string or an MD5 digest through the
 * crypto library. CheckSettingsPassword compares a typed password's digest with the stored one.
 * Both derivations clear errno first and read it right after the library call, so a failure is
 * reported with that call's code. Both wipe the typed text before they look at the result.
 */
#include "hostconfig/core/secret_entry.h"

#include <errno.h>

#include "common/crypto_lib/crypto_lib.h"

namespace qvn::hostconfig {
namespace {

// The message for a result of the binding that is no key or digest: "1" no
// library, "2" no export, empty any other failure (with the system's code).
std::string CryptoFailureText(const OctetString& result, int system_error) {
    if (result == crypto_lib::kNoLibraryText) {
        return std::string(ConfigTextOf(ConfigText::NoCryptoLibrary));
    }
    if (result == crypto_lib::kNoFunctionText) {
        return std::string(ConfigTextOf(ConfigText::UnknownCryptoVersion));
    }
    return FormatConfigText(ConfigText::UnanticipatedError, {std::to_string(system_error)});
}

bool IsCryptoFailure(const OctetString& result) {
    return result.empty() || result == crypto_lib::kNoLibraryText ||
           result == crypto_lib::kNoFunctionText;
}

}  // namespace

std::string SecretPrompt(SecretKind kind) {
    const ConfigText prompt =
        kind == SecretKind::SecurityKey ? ConfigText::NewKeyPrompt : ConfigText::NewPasswordPrompt;
    return std::string(ConfigTextOf(prompt)) + ":";
}

std::string SecretCaption(SecretKind kind) {
    const ConfigText caption =
        kind == SecretKind::SecurityKey ? ConfigText::ChangingKey : ConfigText::ChangingPassword;
    return std::string(ConfigTextOf(ConfigText::DialogCaptionPrefix)) +
           std::string(ConfigTextOf(caption));
}

std::optional<ConfigText> CheckSecretEntry(SecretKind kind, std::string_view first,
                                           std::string_view second) {
    const bool key = kind == SecretKind::SecurityKey;
    // The mismatch is checked first, so one empty entry and one non-empty entry give a mismatch,
    // not a too-short refusal.
    if (first != second) {
        return key ? ConfigText::KeyMismatch : ConfigText::PasswordMismatch;
    }
    if (first.empty()) {
        return key ? ConfigText::KeyTooShort : ConfigText::PasswordTooShort;
    }
    return std::nullopt;
}

DerivedSecret DeriveSecret(SecretKind kind, OctetString& typed) {
    errno = 0;
    DerivedSecret derived;
    derived.value = kind == SecretKind::SecurityKey ? crypto_lib::RSAKeyStringFromText(typed, true)
                                                    : crypto_lib::MD5OfText(typed);
    // errno is read straight after the library call and before the wipe, so the code in any
    // message belongs to that call.
    const int system_error = errno;
    WipeOctets(typed);
    if (IsCryptoFailure(derived.value)) {
        derived.error = CryptoFailureText(derived.value, system_error);
        derived.value.clear();
    }
    return derived;
}

LoginResult CheckSettingsPassword(OctetString& typed, const OctetString& stored_hash) {
    errno = 0;
    OctetString digest = crypto_lib::MD5OfText(typed);
    const int system_error = errno;
    const bool typed_something = !typed.empty();
    WipeOctets(typed);
    LoginResult result;
    if (digest == stored_hash) {
        result.verdict = LoginVerdict::Passed;
    } else if (IsCryptoFailure(digest) && typed_something) {
        result.verdict = LoginVerdict::CryptoFailure;
        result.error = CryptoFailureText(digest, system_error);
    }
    // The digest is wiped after the comparison, like the typed text.
    WipeOctets(digest);
    return result;
}

}  // namespace qvn::hostconfig
