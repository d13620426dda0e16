// Run-time access to the crypto library: each call loads the library, looks
// up one export, calls it and unloads the library again; nothing is cached.
//
//   auto status = qvn::crypto_lib::CallExport<qvn::crypto_lib::HashMD5Export>(
//       [&](auto& hash) { hash(input, digest, length); });
#pragma once

#include <cstdint>
#include <string>

namespace qvn::crypto_lib {

// The library's exports: each names its symbol and its C signature once.
struct CryptoGOSTExport {
    static constexpr const char* kName = "Crypto_GOST";
    using Function = void(const uint8_t* input, const uint8_t* key, uint8_t* output, int32_t length,
                          uint8_t encrypt);
};
struct CreateRSAKeysExport {
    static constexpr const char* kName = "CreateRSAKeys";
    using Function = void(const uint8_t* key, int32_t key_length, uint8_t* public_exponent,
                          uint8_t* modulus, uint8_t* private_exponent,
                          int32_t* public_exponent_length, int32_t* modulus_length,
                          int32_t* private_exponent_length);
};
struct EncryptRSAExport {
    static constexpr const char* kName = "Encrypt_RSA";
    using Function = int32_t(const uint8_t* exponent, const uint8_t* modulus,
                             int32_t exponent_length, int32_t modulus_length, const uint8_t* input,
                             uint8_t* output, int32_t input_length);
};
struct DecryptRSAExport {
    static constexpr const char* kName = "Decrypt_RSA";
    using Function = EncryptRSAExport::Function;
};
struct HashMD5Export {
    static constexpr const char* kName = "Hash_MD5";
    using Function = void(const uint8_t* input, uint8_t* digest, int32_t length);
};
struct ToRadix64Export {
    static constexpr const char* kName = "ConvertBuff256to64";
    using Function = int32_t(const uint8_t* input, uint8_t* output, int32_t length);
};
struct FromRadix64Export {
    static constexpr const char* kName = "ConvertBuff64to256";
    using Function = ToRadix64Export::Function;
};
struct NextOctetBlockExport {
    static constexpr const char* kName = "GetPsevdorandomOctet";
    using Function = void(const uint8_t* input, uint8_t* output);
};

enum class LibraryCallStatus { kCalled, kNoLibrary, kNoFunction };

// $QVN_CRYPTO_LIBRARY when set and not empty, else libqvn_crypto.so in the
// program's folder.
std::string CryptoLibraryPath();

// One load of the library, unloaded when the object goes.
class CryptoLibraryHandle {
  public:
    CryptoLibraryHandle();
    ~CryptoLibraryHandle();
    CryptoLibraryHandle(const CryptoLibraryHandle&) = delete;
    CryptoLibraryHandle& operator=(const CryptoLibraryHandle&) = delete;

    bool IsLoaded() const { return handle_ != nullptr; }
    // Address of the named export; nullptr when it is missing.
    void* FindSymbol(const char* name) const;

  private:
    void* handle_;
};

// Loads the library, looks up Export and hands the function to call; the
// library is unloaded before this returns, also when the lookup fails.
template <typename Export, typename Call>
LibraryCallStatus CallExport(Call&& call) {
    const CryptoLibraryHandle library;
    if (!library.IsLoaded()) {
        return LibraryCallStatus::kNoLibrary;
    }
    auto* function =
        reinterpret_cast<typename Export::Function*>(library.FindSymbol(Export::kName));
    if (function == nullptr) {
        return LibraryCallStatus::kNoFunction;
    }
    call(*function);
    return LibraryCallStatus::kCalled;
}

}  // namespace qvn::crypto_lib
