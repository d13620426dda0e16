/*
 * Covers the Master Key pipeline. The text is folded into an 8-octet seed and stretched by four
 * generator steps into a 32-octet working key. That key seals and opens private key strings with
 * GOST in place. A typed Master Key is checked against a stored MD5 digest. WorkingKeyStore holds
 * the one shared working key under a mutex, and every intermediate copy is wiped as soon as it is
 * no longer needed.
 */
#include "admin/keys/master_key.h"

#include <cstdint>
#include <span>
#include <utility>

#include "common/crypto_lib/crypto_lib.h"

namespace qvn::admin {
namespace {

constexpr size_t kBlockOctets = 8;
constexpr int kGeneratorSteps = 4;

// Views the string's chars as bytes so the crypto calls can read and write it in place.
std::span<uint8_t> Octets(OctetString& text) {
    return {reinterpret_cast<uint8_t*>(text.data()), text.size()};
}

std::span<const uint8_t> Octets(const OctetString& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

bool SameOctets(const OctetString& left, const OctetString& right) {
    if (left.size() != right.size()) {
        return false;
    }
    uint8_t difference = 0;  // no early exit: the time says nothing about the digest
    for (size_t at = 0; at < left.size(); ++at) {
        difference |= static_cast<uint8_t>(left[at] ^ right[at]);
    }
    return difference == 0;
}

}  // namespace

OctetString DeriveWorkingKey(const OctetString& master_key_text) {
    if (master_key_text.size() < kMinMasterKeyOctets) {
        return {};
    }
    OctetString folded = master_key_text;
    std::span<uint8_t> octets = Octets(folded);
    // Positions counted from 1: octet ((i - 8) mod 8) + 1 takes octet i + i,
    // for i = 8 .. L - 1; the last octet never takes part.
    for (size_t position = kBlockOctets; position < octets.size(); ++position) {
        // For a 10-octet text: index 0 is XORed with octets[7] + 8, and index 1 with octets[8] +
        // 9. The uint8_t cast wraps the sum modulo 256. An 8-octet text is used unchanged.
        octets[(position - kBlockOctets) % kBlockOctets] ^=
            static_cast<uint8_t>(octets[position - 1] + position);
    }
    OctetString block = folded.substr(0, kBlockOctets);
    WipeOctets(folded);
    OctetString working_key;
    for (int step = 0; step < kGeneratorSteps; ++step) {
        // Each step feeds the previous 8-octet output back in. Four steps of 8 give the 32 octets
        // of kWorkingKeyOctets.
        OctetString next = crypto_lib::NextOctetBlock(block);
        WipeOctets(block);
        // A block of the wrong size means the library failed, so the partial key is wiped and
        // nothing is returned.
        if (next.size() != kBlockOctets) {
            WipeOctets(working_key);
            return {};
        }
        working_key += next;
        block = std::move(next);
    }
    WipeOctets(block);
    return working_key;
}

std::optional<OctetString> SealKey(const OctetString& private_key_string,
                                   const OctetString& working_key) {
    if (working_key.size() != kWorkingKeyOctets) {
        return std::nullopt;
    }
    // Always adds at least one octet: 47 pads to 48, and both 48 and 49 pad to 56.
    const size_t padded_length = (private_key_string.size() / kBlockOctets + 1) * kBlockOctets;
    OctetString sealed = private_key_string;
    sealed.resize(padded_length, '\0');
    const int32_t written =
        crypto_lib::GOSTBuffer(Octets(std::as_const(sealed)), Octets(sealed), working_key, true);
    // Anything but exactly the padded length counts as failure, and the partial result is wiped.
    if (written != static_cast<int32_t>(padded_length)) {
        WipeOctets(sealed);
        return std::nullopt;
    }
    return sealed;
}

std::optional<OctetString> OpenKey(const OctetString& sealed_key, const OctetString& working_key) {
    if (working_key.size() != kWorkingKeyOctets || sealed_key.empty() ||
        sealed_key.size() % kBlockOctets != 0) {
        return std::nullopt;
    }
    OctetString opened = sealed_key;
    const int32_t written =
        crypto_lib::GOSTBuffer(Octets(std::as_const(opened)), Octets(opened), working_key, false);
    if (written != static_cast<int32_t>(sealed_key.size())) {
        WipeOctets(opened);
        return std::nullopt;
    }
    return opened;
}

MasterKeyCheck CheckMasterKey(const OctetString& typed_text, const OctetString& stored_digest) {
    const OctetString digest = crypto_lib::MD5OfText(typed_text);
    if (digest.size() != crypto_lib::kDigestOctets) {
        // A digest of the wrong size is taken as a failed library, unless the text is empty, which
        // counts as Wrong.
        return typed_text.empty() ? MasterKeyCheck::Wrong : MasterKeyCheck::NoLibrary;
    }
    // Sizes are compared first, then every octet, with no early exit.
    return SameOctets(digest, stored_digest) ? MasterKeyCheck::Matches : MasterKeyCheck::Wrong;
}

WorkingKeyStore::~WorkingKeyStore() {
    // Wipes the key before the store goes away.
    Clear();
}

void WorkingKeyStore::SetFromMasterKey(const OctetString& master_key_text) {
    // Derives outside the lock, so readers wait only for the swap. An unusable text yields an
    // empty key, and that key replaces the old one.
    OctetString derived = DeriveWorkingKey(master_key_text);
    std::lock_guard guard(lock_);
    WipeOctets(key_);
    key_ = std::move(derived);
}

void WorkingKeyStore::Clear() {
    std::lock_guard guard(lock_);
    WipeOctets(key_);
}

bool WorkingKeyStore::Empty() const {
    std::lock_guard guard(lock_);
    return key_.empty();
}

OctetString WorkingKeyStore::Copy() const {
    std::lock_guard guard(lock_);
    // A whole copy made under the lock, so a reader never sees a half-replaced key.
    return key_;
}

}  // namespace qvn::admin
