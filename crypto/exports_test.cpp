// Known-answer and boundary tests of the eight exports, called through the
// built libqvn_crypto.so exactly as the programs reach them.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "crypto/qvn_crypto.h"
#include "crypto/test_vectors.h"

namespace qvn::crypto {
namespace {

using testing::FromHex;
using testing::Octets;
using testing::VectorGroup;

// QVN_BIN_DIR comes from the build. Loading the file by path tests the built library itself, not
// code linked into the test.
const std::string kLibraryPath = std::string(QVN_BIN_DIR) + "/libqvn_crypto.so";

// The exports, bound by name at run time.
struct CryptoLibrary {
    // Each field takes its type from the header declaration. A header change therefore changes the
    // call type here, but the library's own definition is reached only by name, so the compiler
    // cannot catch a mismatch there.
    decltype(&::Crypto_GOST) gost;
    decltype(&::CreateRSAKeys) create_keys;
    decltype(&::Encrypt_RSA) encrypt;
    decltype(&::Decrypt_RSA) decrypt;
    decltype(&::Hash_MD5) md5;
    decltype(&::ConvertBuff256to64) to_radix64;
    decltype(&::ConvertBuff64to256) from_radix64;
    decltype(&::GetPsevdorandomOctet) next_octets;
};

template <typename Function>
Function Bind(void* handle, const char* name) {
    // A missing symbol is recorded as a failure, but a null pointer is still returned, and a test
    // that calls it will crash.
    void* symbol = dlsym(handle, name);
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<Function>(symbol);
}

const CryptoLibrary& Library() {
    // The function-local static loads and binds the library once, even when several threads reach
    // it first together, as in CallsFromSeveralThreadsAgree. The handle is never closed.
    static const CryptoLibrary library = [] {
        // RTLD_NOW resolves all of the library's references at load time, so a missing dependency
        // fails here and not in the middle of a test.
        void* handle = dlopen(kLibraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            ADD_FAILURE() << dlerror();
            // No test can run without the library, and returning would leave the static without a
            // value.
            abort();
        }
        return CryptoLibrary{
            Bind<decltype(&::Crypto_GOST)>(handle, "Crypto_GOST"),
            Bind<decltype(&::CreateRSAKeys)>(handle, "CreateRSAKeys"),
            Bind<decltype(&::Encrypt_RSA)>(handle, "Encrypt_RSA"),
            Bind<decltype(&::Decrypt_RSA)>(handle, "Decrypt_RSA"),
            Bind<decltype(&::Hash_MD5)>(handle, "Hash_MD5"),
            Bind<decltype(&::ConvertBuff256to64)>(handle, "ConvertBuff256to64"),
            Bind<decltype(&::ConvertBuff64to256)>(handle, "ConvertBuff64to256"),
            Bind<decltype(&::GetPsevdorandomOctet)>(handle, "GetPsevdorandomOctet"),
        };
    }();
    return library;
}

// Output buffers are filled with a marker and carry spare octets behind the
// documented size, so that a write past it shows.
constexpr uint8_t kMarker = 0xA5;
// Spare octets give room for an overrun to land on the marker instead of past the vector's end.
constexpr size_t kSpare = 48;

// For example, Guarded(16) returns 64 octets, all 0xA5.
Octets Guarded(size_t size) {
    return Octets(size + kSpare, kMarker);
}

// The buffer starts with the expected octets and holds the marker after them.
void ExpectWrittenExactly(const Octets& buffer, const Octets& expected) {
    // ASSERT_GE returns from this helper only; the calling test carries on.
    ASSERT_GE(buffer.size(), expected.size());
    EXPECT_EQ(Octets(buffer.begin(), buffer.begin() + static_cast<long>(expected.size())),
              expected);
    EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<long>(expected.size()), buffer.end(),
                            [](uint8_t octet) { return octet == kMarker; }))
        << "written past " << expected.size() << " octets";
}

// A negative length is clamped to 0, so vectors with negative lengths expect nothing written.
Octets Prefix(const Octets& octets, int32_t length) {
    return Octets(octets.begin(), octets.begin() + std::max(length, 0));
}

// Each vector runs twice. The first run uses a separate guarded buffer, to check the written
// length and that input and key are left unchanged. The second run works in place, where octets
// beyond the last whole block are never written.
TEST(CryptoExports, GostMatchesVectorsWithSeparateAndSharedBuffers) {
    for (const auto& c : VectorGroup("gost")) {
        SCOPED_TRACE(c["id"].get<std::string>());
        const Octets key = FromHex(c["key"]);
        const Octets input = FromHex(c["input"]);
        const Octets expected = FromHex(c["output"]);
        const int32_t length = c["length"];
        const uint8_t encrypt = c["encrypt"];
        // Only whole 8-octet blocks are transformed. For example, length 20 gives 16 octets and
        // length -5 gives 0.
        const int32_t transformed = std::max(length, 0) / 8 * 8;

        Octets output = Guarded(input.size());
        Library().gost(input.data(), key.data(), output.data(), length, encrypt);
        ExpectWrittenExactly(output, Prefix(expected, transformed));
        // Comparing with a fresh decode shows the call did not write through its const pointers.
        EXPECT_EQ(input, FromHex(c["input"]));
        EXPECT_EQ(key, FromHex(c["key"]));

        // Output and Input are the same buffer. Untransformed tail octets keep their input value,
        // so the whole buffer is compared with the vector's output.
        Octets shared = input;
        Library().gost(shared.data(), key.data(), shared.data(), length, encrypt);
        EXPECT_EQ(shared, expected);
    }
}

// Each call starts chaining from the same fixed value. Encrypting the first block alone therefore
// matches the start of the whole text, while the second block encrypted alone differs from its
// chained form.
TEST(CryptoExports, GostChainsFromTheFixedVectorOnEveryCall) {
    const Octets key(32, 0x3C);
    Octets plain(24);
    for (size_t i = 0; i < plain.size(); ++i) {
        plain[i] = static_cast<uint8_t>(i);
    }
    Octets whole(24), first(8), second(8);
    Library().gost(plain.data(), key.data(), whole.data(), 24, 1);
    Library().gost(plain.data(), key.data(), first.data(), 8, 1);
    Library().gost(plain.data() + 8, key.data(), second.data(), 8, 1);
    EXPECT_EQ(first, Octets(whole.begin(), whole.begin() + 8));
    EXPECT_NE(second, Octets(whole.begin() + 8, whole.begin() + 16));

    // A changed ciphertext octet garbles its block and flips the same bit in
    // the next one only.
    Octets damaged = whole;
    // Octet 9 is at offset 1 of the second block. Flipping 0x10 there garbles that block on
    // decryption and flips the same bit at offset 1 of the third block, octet 17.
    damaged[9] ^= 0x10;
    Octets opened(24);
    Library().gost(damaged.data(), key.data(), opened.data(), 24, 0);
    // The first block decrypts against the untouched fixed starting value, so it comes back
    // intact.
    EXPECT_EQ(Octets(opened.begin(), opened.begin() + 8), Octets(plain.begin(), plain.begin() + 8));
    EXPECT_NE(Octets(opened.begin() + 8, opened.begin() + 16),
              Octets(plain.begin() + 8, plain.begin() + 16));
    Octets expected_third(plain.begin() + 16, plain.end());
    expected_third[1] ^= 0x10;
    EXPECT_EQ(Octets(opened.begin() + 16, opened.end()), expected_third);
}

TEST(CryptoExports, Md5MatchesVectors) {
    for (const auto& c : VectorGroup("md5")) {
        SCOPED_TRACE(c["id"].get<std::string>());
        const Octets input = FromHex(c["input"]);
        Octets digest = Guarded(16);
        // The vector's length is passed as given and can differ from the input's size.
        Library().md5(input.data(), digest.data(), c["length"]);
        ExpectWrittenExactly(digest, FromHex(c["digest"]));
        EXPECT_EQ(input, FromHex(c["input"]));
    }
}

TEST(CryptoExports, Radix64ConversionsMatchVectors) {
    for (const auto& group : {"radix64_encode", "radix64_decode"}) {
        const bool encode = std::string(group) == "radix64_encode";
        for (const auto& c : VectorGroup(group)) {
            SCOPED_TRACE(std::string(group) + " " + c["id"].get<std::string>());
            const Octets input = FromHex(c["input"]);
            // Twice the input size covers both directions, because encoding grows the data by
            // about a third and decoding shrinks it.
            Octets output = Guarded(2 * input.size());
            const auto convert = encode ? Library().to_radix64 : Library().from_radix64;
            const int32_t result = convert(input.data(), output.data(), c["length"]);
            // Both the returned count and the written octets are checked, since a correct count
            // would not reveal a write past it.
            EXPECT_EQ(result, c["result"].get<int32_t>());
            ExpectWrittenExactly(output, FromHex(c["output"]));
            EXPECT_EQ(input, FromHex(c["input"]));
        }
    }
}

TEST(CryptoExports, PseudorandomStepMatchesVectors) {
    for (const auto& c : VectorGroup("prng_step")) {
        SCOPED_TRACE(c["id"].get<std::string>());
        const Octets input = FromHex(c["input"]);
        Octets output = Guarded(8);
        // Exactly 8 octets are read from input and 8 written to output.
        Library().next_octets(input.data(), output.data());
        ExpectWrittenExactly(output, FromHex(c["output"]));
        EXPECT_EQ(input, FromHex(c["input"]));
    }
}

// All three buffers are guarded, so a key written past its reported length shows up as a missing
// marker.
struct KeyBuffers {
    Octets e = Guarded(6);
    Octets n = Guarded(41);
    Octets d = Guarded(41);
    // OctetLength is never below 1, so a length still at -7 after the call shows it was never
    // written.
    int32_t e_length = -7;
    int32_t n_length = -7;
    int32_t d_length = -7;

    // The key length is passed apart from key_text's size, so tests can give lengths that do not
    // match the text.
    void Create(const Octets& key_text, int32_t key_length) {
        Library().create_keys(key_text.data(), key_length, e.data(), n.data(), d.data(), &e_length,
                              &n_length, &d_length);
    }
};

TEST(CryptoExports, CreateRsaKeysMatchesVectors) {
    for (const auto& c : VectorGroup("rsa_keys")) {
        SCOPED_TRACE(c["id"].get<std::string>());
        const Octets key_text = FromHex(c["key_text"]);
        KeyBuffers keys;
        keys.Create(key_text, c["key_length"]);
        const Octets e = FromHex(c["e"]), n = FromHex(c["n"]), d = FromHex(c["d"]);
        EXPECT_EQ(keys.e_length, static_cast<int32_t>(e.size()));
        EXPECT_EQ(keys.n_length, static_cast<int32_t>(n.size()));
        EXPECT_EQ(keys.d_length, static_cast<int32_t>(d.size()));
        ExpectWrittenExactly(keys.e, e);
        ExpectWrittenExactly(keys.n, n);
        ExpectWrittenExactly(keys.d, d);
        EXPECT_EQ(key_text, FromHex(c["key_text"]));
    }
}

TEST(CryptoExports, RsaTransformsMatchVectors) {
    for (const auto& c : VectorGroup("rsa_transform")) {
        SCOPED_TRACE(c["id"].get<std::string>());
        const Octets exponent = FromHex(c["exponent"]);
        const Octets modulus = FromHex(c["modulus"]);
        const Octets input = FromHex(c["input"]);
        // Any function name other than "encrypt" selects decryption.
        const auto transform = c["function"] == "encrypt" ? Library().encrypt : Library().decrypt;
        // 128 octets of room are added because encryption can write more octets than its input.
        Octets output = Guarded(input.size() + 128);
        const int32_t result = transform(
            exponent.data(), modulus.data(), static_cast<int32_t>(exponent.size()),
            static_cast<int32_t>(modulus.size()), input.data(), output.data(), c["length"]);
        EXPECT_EQ(result, c["result"].get<int32_t>());
        ExpectWrittenExactly(output, FromHex(c["output"]));
        EXPECT_EQ(input, FromHex(c["input"]));
        EXPECT_EQ(exponent, FromHex(c["exponent"]));
        EXPECT_EQ(modulus, FromHex(c["modulus"]));
    }
}

// key_text is not empty, so the refusal can only come from the non-positive key length. No numbers
// are written and the lengths stay at -7.
TEST(CryptoExports, CreateRsaKeysWithoutKeyTextWritesNothing) {
    const Octets key_text = {0x61, 0x62};
    for (int32_t key_length : {0, -1, INT32_MIN}) {
        SCOPED_TRACE(key_length);
        KeyBuffers keys;
        keys.Create(key_text, key_length);
        ExpectWrittenExactly(keys.e, {});
        ExpectWrittenExactly(keys.n, {});
        ExpectWrittenExactly(keys.d, {});
        EXPECT_EQ(keys.e_length, -7);
        EXPECT_EQ(keys.n_length, -7);
        EXPECT_EQ(keys.d_length, -7);
    }
}

// Each case breaks one argument of an otherwise usable key. Both transforms must return 0, and
// because the output is Guarded(0), any written octet fails the check.
TEST(CryptoExports, RsaTransformsRefuseUnusableArguments) {
    const Octets exponent = {0x11};
    const Octets input = {0x01, 0x02, 0x03};
    struct Case {
        const char* name;
        Octets modulus;
        int32_t exponent_length;
        int32_t modulus_length;
        int32_t input_length;
    };
    const Octets textbook = {0x0C, 0xA1};  // 3233
    // The odd modulus 0x0CA1 is the base for most cases. For example, 513 octets of 0xFF make 4104
    // bits, which is just past the 4096-bit cap.
    const Case cases[] = {
        {"empty exponent", textbook, 0, 2, 3},
        {"negative exponent length", textbook, -1, 2, 3},
        {"empty modulus", textbook, 1, 0, 3},
        {"negative modulus length", textbook, 1, -2, 3},
        {"negative input length", textbook, 1, 2, -3},
        {"modulus 0", {0x00, 0x00}, 1, 2, 3},
        {"modulus 1", {0x00, 0x01}, 1, 2, 3},
        {"even modulus", {0x0C, 0xA0}, 1, 2, 3},
        {"modulus above 4096 bits", Octets(513, 0xFF), 1, 513, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto transform : {Library().encrypt, Library().decrypt}) {
            Octets output = Guarded(0);
            EXPECT_EQ(transform(exponent.data(), c.modulus.data(), c.exponent_length,
                                c.modulus_length, input.data(), output.data(), c.input_length),
                      0);
            ExpectWrittenExactly(output, {});
        }
    }
}

// Exponent 1 leaves each block's value unchanged. The test therefore shows that framing alone
// round-trips at both ends of the modulus range.
TEST(CryptoExports, RsaTransformsWorkAtTheSmallestAndLargestModulus) {
    // n = 3 (2 bits): one-bit blocks; n = 2^4096 - 1 is odd and 4096 bits.
    const Octets input = {0x00, 0x9E};
    for (const Octets& modulus : {Octets{0x03}, Octets(512, 0xFF)}) {
        SCOPED_TRACE(modulus.size());
        const Octets one = {0x01};
        // For 2 input octets the sealed buffer has 1040 octets. Under the fuzzer's bound, n = 3
        // needs ceil(19 * 2 / 8) = 5 octets, and the 4096-bit modulus needs 1 block of 512 octets.
        Octets sealed(input.size() * 8 + 1024), opened(input.size() + kSpare, kMarker);
        const int32_t sealed_length =
            Library().encrypt(one.data(), modulus.data(), 1, static_cast<int32_t>(modulus.size()),
                              input.data(), sealed.data(), static_cast<int32_t>(input.size()));
        ASSERT_GT(sealed_length, 0);
        // Decryption must return the original 2 octets and write nothing past them.
        EXPECT_EQ(
            Library().decrypt(one.data(), modulus.data(), 1, static_cast<int32_t>(modulus.size()),
                              sealed.data(), opened.data(), sealed_length),
            2);
        ExpectWrittenExactly(opened, input);
    }
}

TEST(CryptoExports, DecryptNeverWritesMoreOctetsThanItsInput) {
    // Under n = 3233, d = 2753 these three octets frame to four octets of
    // noise: more than a caller that sized its buffer by the input provides.
    const Octets exponent = {0x0A, 0xC1};
    const Octets modulus = {0x0C, 0xA1};
    const Octets input = {0x0B, 0x30, 0x06};
    Octets output = Guarded(0);
    // The decrypt call returns 0 and writes nothing, instead of writing four octets into a buffer
    // sized by its input.
    EXPECT_EQ(
        Library().decrypt(exponent.data(), modulus.data(), 2, 2, input.data(), output.data(), 3),
        0);
    ExpectWrittenExactly(output, {});
}

// Four threads each create the same pair eight times. A thread stops at its first wrong modulus,
// leaving that modulus in its slot for the checks after the joins.
TEST(CryptoExports, CallsFromSeveralThreadsAgree) {
    const auto& c = VectorGroup("rsa_keys").at(0);
    const Octets key_text = FromHex(c["key_text"]);
    const Octets expected_n = FromHex(c["n"]);
    std::vector<Octets> moduli(4);
    std::vector<std::thread> threads;
    for (auto& modulus : moduli) {
        // Each thread writes only its own element of moduli. The vector case and key_text are
        // shared and only read.
        threads.emplace_back([&] {
            for (int round = 0; round < 8; ++round) {
                KeyBuffers keys;
                keys.Create(key_text, c["key_length"]);
                // n_length cuts the buffer to the octets actually written, leaving out the marker
                // tail.
                modulus.assign(keys.n.begin(), keys.n.begin() + keys.n_length);
                if (modulus != expected_n) {
                    return;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& modulus : moduli) {
        EXPECT_EQ(modulus, expected_n);
    }
}

#ifndef QVN_CRYPTO_INSTRUMENTED
// If popen fails the result is empty, so the comparisons below fail without crashing.
std::string CommandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char chunk[256];
    while (fgets(chunk, sizeof chunk, pipe) != nullptr) {
        output += chunk;
    }
    pclose(pipe);
    return output;
}

// Sanitizer and coverage builds export their instrumentation hooks too, so
// the symbol check holds for the plain build only.
TEST(CryptoLibraryFile, ExportsOnlyTheEightFunctionsAndNeedsOnlyLibc) {
    // nm lists only the symbols the library defines in its dynamic table, and awk keeps the name
    // column, one name per line.
    const std::string symbols =
        CommandOutput("nm -D --defined-only '" + kLibraryPath + "' | awk '{print $3}'");
    const std::set<std::string> expected = {
        "ConvertBuff256to64", "ConvertBuff64to256", "CreateRSAKeys",        "Crypto_GOST",
        "Decrypt_RSA",        "Encrypt_RSA",        "GetPsevdorandomOctet", "Hash_MD5"};
    std::set<std::string> exported;
    size_t start = 0;
    // Each line ends in a newline, so every symbol name is taken and the trailing empty remainder
    // is skipped.
    for (size_t end; (end = symbols.find('\n', start)) != std::string::npos; start = end + 1) {
        exported.insert(symbols.substr(start, end - start));
    }
    EXPECT_EQ(exported, expected);
    // The expected text is the single NEEDED line for libc.so.6, so any other shared-library
    // dependency fails the test.
    EXPECT_EQ(CommandOutput("readelf -d '" + kLibraryPath + "' | grep NEEDED | sed 's/.*\\[//'"),
              "libc.so.6]\n");
}
#endif

}  // namespace
}  // namespace qvn::crypto
