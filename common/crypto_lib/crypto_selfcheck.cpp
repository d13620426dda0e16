// Runs each kind of crypto library call once through the programs' binding
// and prints what it computed. Exits with 1 when the library or one of its
// exports is missing or a round trip does not give its input back.
//
//   $ build/bin/qvn_crypto_selfcheck
//   MD5 of "abc"           900150983CD24FB0D6963F7D28E17F72
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/crypto_lib/crypto_lib.h"
#include "common/crypto_lib/crypto_library.h"

namespace qvn::crypto_lib {
namespace {

// Copies an octet string into the vector form that the buffer functions take.
std::vector<uint8_t> Octets(const OctetString& text) {
    return {text.begin(), text.end()};
}

// Keeps the first length octets of a buffer a library call filled. A negative count gives an empty
// string, for example -1 gives "". The length must not exceed the buffer size.
OctetString Text(const std::vector<uint8_t>& octets, int32_t length) {
    return OctetString(octets.begin(), octets.begin() + std::max(length, 0));
}

// Prints one line and tells whether a round trip came back.
bool Report(const char* what, const OctetString& input, const OctetString& output,
            const OctetString& back) {
    const bool same = back == input;
    // %-22s pads each label to 22 columns so the hex values of all lines up.
    std::printf("%-22s %s -> %s -> %s %s\n", what, HexOfOctets(input).c_str(),
                HexOfOctets(output).c_str(), HexOfOctets(back).c_str(),
                same ? "(ok)" : "(ROUND TRIP FAILED)");
    return same;
}

bool CheckRadix64() {
    // The explicit length 5 keeps the leading zero octet, at which a plain C string would end. The
    // zero and 0xFF octets test values outside printable text.
    const OctetString octets("\x00\xFF\x61\x62\x63", 5);
    const OctetString text = ConvertRadix64(octets, true);
    std::printf("radix-64 text          %s\n", text.c_str());
    return Report("radix-64", octets, text, ConvertRadix64(text, false));
}

bool CheckGOST() {
    // A fixed key of the octets 0 to 31 makes every run print the same cipher block.
    OctetString key;
    for (int i = 0; i < 32; ++i) {
        key.push_back(char(i));
    }
    const std::vector<uint8_t> block = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    std::vector<uint8_t> cipher(block.size()), back(block.size());
    const int32_t enciphered = GOSTBuffer(block, cipher, key, true);
    const int32_t deciphered = GOSTBuffer(cipher, back, key, false);
    // Each buffer is cut to the length its call reported, so a call that writes fewer than 8
    // octets shows up as a failed round trip.
    return Report("GOST block", Text(block, 8), Text(cipher, enciphered), Text(back, deciphered));
}

bool CheckRSA() {
    const OctetString key_text = "Quorvane sample key";
    const OctetString public_key = RSAKeyStringFromText(key_text, true);
    OctetString private_key = RSAKeyStringFromText(key_text, false);
    std::printf("key text               \"%s\"\n", key_text.c_str());
    std::printf("public key string      %s\n", HexOfOctets(public_key).c_str());
    std::printf("private key string     %s\n", HexOfOctets(private_key).c_str());

    const OctetString digest = MD5OfText(key_text);
    std::vector<uint8_t> cipher(64), back(kMaxDecryptedOctets);
    // Enciphers with the private key string and deciphers with the public one, so the round trip
    // checks that the two strings made from one key text work together.
    const int32_t enciphered = RSAEncryptBuffer(Octets(digest), cipher, private_key);
    // Only the octets the call reported are fed back to the decipher call.
    const OctetString cipher_text = Text(cipher, enciphered);
    const int32_t deciphered = RSADecryptBuffer(Octets(cipher_text), back, public_key);
    // The private key string is wiped once it is no longer needed, before the report prints.
    WipeOctets(private_key);
    return Report("RSA of a digest", digest, cipher_text, Text(back, deciphered));
}

int Run() {
    std::printf("crypto library         %s\n", CryptoLibraryPath().c_str());
    const OctetString digest = MD5OfText("abc");
    // A digest of the wrong length means Hash_MD5 did not run. The returned text tells a missing
    // export apart from a library that would not load, and the remaining checks are skipped.
    if (digest.size() != kDigestOctets) {
        std::printf("the crypto library %s\n",
                    digest == kNoFunctionText ? "lacks Hash_MD5" : "cannot be loaded");
        return 1;
    }
    std::printf("MD5 of \"abc\"           %s\n", HexOfOctets(digest).c_str());
    const OctetString zero_block(kOctetBlockOctets, '\0');
    const OctetString next_block = NextOctetBlock(zero_block);
    // An empty next block is flagged on its line and later turns the exit code to 1.
    std::printf("generator step         %s -> %s%s\n", HexOfOctets(zero_block).c_str(),
                HexOfOctets(next_block).c_str(), next_block.empty() ? "(FAILED)" : "");
    // The three checks are kept in separate flags, so every one runs and prints its line even
    // after an earlier failure.
    const bool radix64 = CheckRadix64();
    const bool gost = CheckGOST();
    const bool rsa = CheckRSA();
    return !next_block.empty() && radix64 && gost && rsa ? 0 : 1;
}

}  // namespace
}  // namespace qvn::crypto_lib

int main() {
    return qvn::crypto_lib::Run();
}
