// The Master Key and the sealed form of stored Security Keys: the 32-octet
// working key derived from the Master Key text, sealing and opening a private
// key string under it, the check of a typed Master Key against the stored
// digest, and WorkingKeyStore, the one copy the program holds.
//
//   WorkingKeyStore WorkingKey;
//   WorkingKey.SetFromMasterKey(typed_text);               // derives, keeps no text
//   std::optional<OctetString> sealed = SealKey(private_key_string, WorkingKey.Copy());
#pragma once

#include <mutex>
#include <optional>

#include "common/crypto_lib/octet_string.h"

namespace qvn::admin {

inline constexpr size_t kMinMasterKeyOctets = 8;
inline constexpr size_t kWorkingKeyOctets = 32;

// The working key of a Master Key text: octets folded from the 8th on, then
// four steps of the library's generator. Empty when the text has fewer than 8
// octets or the crypto library is missing: the run goes on without a Master Key.
OctetString DeriveWorkingKey(const OctetString& master_key_text);

// The private key string followed by 1 to 8 zero octets up to the next
// multiple of 8, enciphered with GOST under the working key. Empty when the
// working key is not 32 octets or the library fails.
std::optional<OctetString> SealKey(const OctetString& private_key_string,
                                   const OctetString& working_key);

// The sealed key deciphered under the working key: a private key string with
// zero octets behind it (they do not count). Empty for a sealed key that is
// not a positive multiple of 8 octets, a working key of the wrong size, or a
// failing library. A key sealed under another Master Key opens to octets that
// do not answer the Host's challenge.
std::optional<OctetString> OpenKey(const OctetString& sealed_key, const OctetString& working_key);

enum class MasterKeyCheck {
    Matches,
    Wrong,      // "Wrong Master Key"
    NoLibrary,  // "File qvn_crypto.dll is not found or it is incorrect. ..."
};

// Compares the digest of the typed text with the stored one.
MasterKeyCheck CheckMasterKey(const OctetString& typed_text, const OctetString& stored_digest);

// WorkingKey: written by the main thread, read by connection threads when
// they open sealed keys. Every reader takes a whole copy under the lock (and
// wipes it after use), so a change while a connection opens a key gives that
// connection either the old key or the new one, never a mixture.
class WorkingKeyStore {
  public:
    WorkingKeyStore() = default;
    ~WorkingKeyStore();
    WorkingKeyStore(const WorkingKeyStore&) = delete;
    WorkingKeyStore& operator=(const WorkingKeyStore&) = delete;

    // Derives the working key from the Master Key text (which the caller
    // wipes); an unusable text leaves the store empty.
    void SetFromMasterKey(const OctetString& master_key_text);
    void Clear();
    bool Empty() const;
    OctetString Copy() const;

  private:
    mutable std::mutex lock_;  // guards key_
    OctetString key_;
};

}  // namespace qvn::admin
