/*
 * Wraps each export of the dynamically loaded crypto library in a routine that checks lengths
 * before the call, runs the export through CallExport, and checks what the library reports before
 * anything reaches the caller. Most results go first into a LibraryBuffer sized from the inputs.
 * That buffer is wiped when it is destroyed, and its octets are copied out only when the reported
 * length fits every bound. A CallExport status other than kCalled becomes the header's count code
 * through CountCode or its text code through TextCode; ConvertRadix64 uses its own single text
 * code. The helpers keep no state between calls.
 */
#include "common/crypto_lib/crypto_lib.h"

#include <string.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "common/crypto_lib/crypto_library.h"
#include "common/crypto_lib/rsa_key_string.h"

namespace qvn::crypto_lib {
namespace {

// Longest numbers CreateRSAKeys may write: e, n, d.
constexpr size_t kPublicExponentOctets = 6;
// These sizes bound both the buffers handed to CreateRSAKeys and the lengths accepted back from
// it, so a larger reported length is refused rather than read.
constexpr size_t kModulusOctets = 41;
constexpr size_t kPrivateExponentOctets = 41;

// Working storage handed to the library. It may hold key material or
// plaintext, so it is wiped when it goes. It always has at least one octet,
// so that the library never sees a null pointer.
class LibraryBuffer {
  public:
    // A request of 0 still allocates one zeroed octet. For example, ConvertWith for a
    // one-character radix-64 text asks for 6*1/8 = 0 octets and gets a 1-octet buffer, so callers
    // pass their own counts to first and TextOf.
    explicit LibraryBuffer(size_t octets) : octets_(std::max<size_t>(octets, 1), 0) {}
    // explicit_bzero is used because the wipe must not be dropped as a dead store just before the
    // vector frees its memory.
    ~LibraryBuffer() { explicit_bzero(octets_.data(), octets_.size()); }
    // With copying deleted, no second copy of the octets can escape the wipe.
    LibraryBuffer(const LibraryBuffer&) = delete;
    LibraryBuffer& operator=(const LibraryBuffer&) = delete;

    uint8_t* data() { return octets_.data(); }
    // count is not checked here; every caller passes a length it has already bounded by the size
    // it asked for.
    std::span<const uint8_t> first(size_t count) const { return {octets_.data(), count}; }
    OctetString TextOf(size_t count) const {
        return OctetString(reinterpret_cast<const char*>(octets_.data()), count);
    }

  private:
    std::vector<uint8_t> octets_;
};

// The library takes lengths as int32_t, so a larger size is refused rather than truncated; 2^31
// octets gives nullopt.
std::optional<int32_t> LibraryLength(size_t length) {
    if (length > size_t(std::numeric_limits<int32_t>::max())) {
        return std::nullopt;
    }
    return int32_t(length);
}

// Views the characters as unsigned octets without copying, so the span is valid only while text
// lives unchanged.
std::span<const uint8_t> OctetsOf(const OctetString& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// An empty input still gets a valid address.
const uint8_t* InputPointer(std::span<const uint8_t> input) {
    // The object is static so that its address stays valid after the function returns.
    static constexpr uint8_t kNoOctet = 0;
    return input.empty() ? &kNoOctet : input.data();
}

// Only kNoLibrary maps to -1 and any other status to -2, so callers must rule out kCalled first.
int32_t CountCode(LibraryCallStatus status) {
    return status == LibraryCallStatus::kNoLibrary ? kNoLibrary : kNoFunction;
}

OctetString TextCode(LibraryCallStatus status) {
    return status == LibraryCallStatus::kNoLibrary ? kNoLibraryText : kNoFunctionText;
}

// Accepts 1 to most; a zero or negative length reported by the library fails just like an oversize
// one.
bool LengthWithin(int32_t length, size_t most) {
    return length >= 1 && size_t(length) <= most;
}

// Hashes input (at most INT32_MAX octets) into digest.
LibraryCallStatus HashOctets(std::span<const uint8_t> input, uint8_t* digest) {
    // The int32_t cast relies on both callers having passed the input through LibraryLength; the
    // status is the only result used.
    return CallExport<HashMD5Export>(
        [&](auto& hash) { hash(InputPointer(input), digest, int32_t(input.size())); });
}

// Both transforms: the key string is cut and checked before the library is
// loaded, the library writes into a buffer sized for the most its input can
// give, and only a result that fits output is copied there.
template <typename Export>
int32_t TransformRSA(std::span<const uint8_t> input, std::span<uint8_t> output,
                     const OctetString& key_string, int32_t most_octets,
                     std::optional<int32_t> (*output_bound)(int32_t, size_t)) {
    // The key string is parsed before CallExport, so a malformed one returns 0 without loading the
    // library.
    const std::optional<RSAKeyParts> key = CutKeyString(key_string);
    if (!key) {
        return 0;
    }
    // output_bound turns the modulus's significant bits and the input length into the buffer size;
    // nullopt ends with 0 before any library call.
    const std::optional<int32_t> bound = output_bound(SignificantBits(key->modulus), input.size());
    if (!bound) {
        return 0;
    }
    LibraryBuffer result{size_t(*bound)};
    int32_t written = 0;
    // The lambda runs only when the export was found; otherwise written stays 0.
    const LibraryCallStatus status = CallExport<Export>([&](auto& transform) {
        written = transform(key->exponent.data(), key->modulus.data(),
                            int32_t(key->exponent.size()), int32_t(key->modulus.size()),
                            InputPointer(input), result.data(), int32_t(input.size()));
    });
    if (status != LibraryCallStatus::kCalled) {
        return CountCode(status);
    }
    // A reported count is accepted only if it is positive and within the buffer, the routine's cap
    // and the caller's output. For example, a 256-octet decryption fails on most_octets even with
    // room, and output is untouched whenever 0 is returned.
    if (written <= 0 || written > *bound || written > most_octets ||
        size_t(written) > output.size()) {
        return 0;
    }
    std::ranges::copy(result.first(size_t(written)), output.begin());
    return written;
}

// most_octets comes from ConvertRadix64, which keeps it within int32_t; a reported count of 0
// yields an empty string, the same as a failure.
template <typename Export>
OctetString ConvertWith(const OctetString& text, int64_t most_octets) {
    LibraryBuffer result{size_t(most_octets)};
    int32_t written = 0;
    const LibraryCallStatus status = CallExport<Export>([&](auto& convert) {
        written = convert(InputPointer(OctetsOf(text)), result.data(), int32_t(text.size()));
    });
    if (status != LibraryCallStatus::kCalled) {
        // Unlike the other text routines, a missing library and a missing export both give "-1".
        return kRadix64UnavailableText;
    }
    if (written < 0 || written > most_octets) {
        return {};
    }
    return result.TextOf(size_t(written));
}

}  // namespace

OctetString MD5OfText(const OctetString& text) {
    // The length is checked first so that HashOctets may cast it; an empty text still reaches the
    // library through InputPointer's one-octet address.
    if (!LibraryLength(text.size())) {
        return {};
    }
    LibraryBuffer digest(kDigestOctets);
    const LibraryCallStatus status = HashOctets(OctetsOf(text), digest.data());
    if (status != LibraryCallStatus::kCalled) {
        return TextCode(status);
    }
    return digest.TextOf(kDigestOctets);
}

// The fixed extent of digest guarantees 16 writable octets, so the library writes there directly.
int32_t MD5OfBuffer(std::span<const uint8_t> buffer, std::span<uint8_t, kDigestOctets> digest) {
    if (!LibraryLength(buffer.size())) {
        return 0;
    }
    const LibraryCallStatus status = HashOctets(buffer, digest.data());
    if (status != LibraryCallStatus::kCalled) {
        return CountCode(status);
    }
    return int32_t(kDigestOctets);
}

OctetString RSAKeyStringFromText(const OctetString& key_text, bool public_key) {
    const std::optional<int32_t> key_length = LibraryLength(key_text.size());
    // An empty or overlong key text is refused before the library is loaded.
    if (key_text.empty() || !key_length) {
        return {};
    }
    LibraryBuffer public_exponent(kPublicExponentOctets);
    LibraryBuffer modulus(kModulusOctets);
    LibraryBuffer private_exponent(kPrivateExponentOctets);
    // Lengths start at 0, so if the library sets none, LengthWithin fails.
    int32_t public_exponent_length = 0;
    int32_t modulus_length = 0;
    int32_t private_exponent_length = 0;
    const LibraryCallStatus status = CallExport<CreateRSAKeysExport>([&](auto& create) {
        create(OctetsOf(key_text).data(), *key_length, public_exponent.data(), modulus.data(),
               private_exponent.data(), &public_exponent_length, &modulus_length,
               &private_exponent_length);
    });
    if (status != LibraryCallStatus::kCalled) {
        return TextCode(status);
    }
    if (!LengthWithin(public_exponent_length, kPublicExponentOctets) ||
        !LengthWithin(modulus_length, kModulusOctets) ||
        !LengthWithin(private_exponent_length, kPrivateExponentOctets)) {
        return {};
    }
    // Only the chosen exponent and the modulus enter the key string; the unused exponent is wiped
    // with the other buffers at scope exit.
    const std::span<const uint8_t> exponent =
        public_key ? public_exponent.first(size_t(public_exponent_length))
                   : private_exponent.first(size_t(private_exponent_length));
    return MakeKeyString(exponent, modulus.first(size_t(modulus_length)));
}

int32_t RSAEncryptBuffer(std::span<const uint8_t> input, std::span<uint8_t> output,
                         const OctetString& key_string) {
    // Encryption has no fixed cap, so INT32_MAX leaves the limit to EncryptOutputBound and the
    // output span.
    return TransformRSA<EncryptRSAExport>(input, output, key_string,
                                          std::numeric_limits<int32_t>::max(), EncryptOutputBound);
}

int32_t RSADecryptBuffer(std::span<const uint8_t> input, std::span<uint8_t> output,
                         const OctetString& key_string) {
    return TransformRSA<DecryptRSAExport>(input, output, key_string, kMaxDecryptedOctets,
                                          DecryptOutputBound);
}

int32_t GOSTBuffer(std::span<const uint8_t> input, std::span<uint8_t> output,
                   const OctetString& key, bool encrypt) {
    const std::optional<int32_t> length = LibraryLength(input.size());
    // Only whole blocks are measured against output. For example, 20 input octets need 16 output
    // octets, and the 4-octet tail is not counted.
    const size_t whole_block_octets = input.size() - input.size() % kOctetBlockOctets;
    if (key.size() != kGOSTKeyOctets || !length || output.size() < whole_block_octets) {
        return 0;
    }
    uint8_t no_output = 0;
    // An empty output still passes a valid address, just as InputPointer does for input.
    uint8_t* output_pointer = output.empty() ? &no_output : output.data();
    const LibraryCallStatus status = CallExport<CryptoGOSTExport>([&](auto& gost) {
        gost(InputPointer(input), OctetsOf(key).data(), output_pointer, *length,
             uint8_t(encrypt ? 1 : 0));
    });
    if (status != LibraryCallStatus::kCalled) {
        return CountCode(status);
    }
    // The full input length is returned, tail included, not the whole-block count.
    return *length;
}

OctetString ConvertRadix64(const OctetString& text, bool to_radix64) {
    if (text.empty() || !LibraryLength(text.size())) {
        return {};
    }
    const auto length = int64_t(text.size());
    if (to_radix64) {
        // Six bits per character, rounded up.
        const int64_t characters = (8 * length + 5) / 6;
        // For a text near INT32_MAX octets, the count of characters can exceed int32_t, so that
        // case is refused.
        if (characters > std::numeric_limits<int32_t>::max()) {
            return {};
        }
        return ConvertWith<ToRadix64Export>(text, characters);
    }
    // At most every character is a radix-64 digit; left-over bits are dropped.
    return ConvertWith<FromRadix64Export>(text, 6 * length / 8);
}

OctetString NextOctetBlock(const OctetString& block) {
    // The size is checked before loading, so the library always reads and writes exactly 8 octets.
    if (block.size() != kOctetBlockOctets) {
        return {};
    }
    LibraryBuffer next(kOctetBlockOctets);
    const LibraryCallStatus status = CallExport<NextOctetBlockExport>(
        [&](auto& step) { step(OctetsOf(block).data(), next.data()); });
    if (status != LibraryCallStatus::kCalled) {
        // No code separates the causes here: a missing library, a missing export and a bad size
        // all give empty.
        return {};
    }
    return next.TextOf(kOctetBlockOctets);
}

}  // namespace qvn::crypto_lib
