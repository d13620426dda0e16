// Test helpers: the known-answer groups of testdata/crypto.json, hex octet
// strings, and a scoped choice of the crypto library file.
//
//   for (const auto& test_case : LoadVectorGroup("link_cipher")) { ... }
//   ScopedCryptoLibrary library(QVN_STUB_NO_EXPORTS);
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/crypto_lib/octet_string.h"

namespace qvn::crypto_lib::testing {

inline nlohmann::json LoadVectorGroup(const std::string& group) {
    std::ifstream file(QVN_TEST_DATA_DIR "/crypto.json");
    return nlohmann::json::parse(file).at("groups").at(group);
}

inline OctetString FromHex(const std::string& hex) {
    OctetString octets;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        octets.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return octets;
}

inline std::vector<uint8_t> OctetsFromHex(const std::string& hex) {
    const OctetString octets = FromHex(hex);
    return {octets.begin(), octets.end()};
}

// Points QVN_CRYPTO_LIBRARY at a file for the life of the object, then puts
// back what the variable held before.
class ScopedCryptoLibrary {
  public:
    explicit ScopedCryptoLibrary(const std::string& path) {
        if (const char* previous = getenv(kVariable)) {
            previous_ = previous;
        }
        setenv(kVariable, path.c_str(), 1);
    }
    ~ScopedCryptoLibrary() {
        if (previous_) {
            setenv(kVariable, previous_->c_str(), 1);
        } else {
            unsetenv(kVariable);
        }
    }
    ScopedCryptoLibrary(const ScopedCryptoLibrary&) = delete;
    ScopedCryptoLibrary& operator=(const ScopedCryptoLibrary&) = delete;

  private:
    static constexpr const char* kVariable = "QVN_CRYPTO_LIBRARY";
    std::optional<std::string> previous_;
};

inline const std::string kRealLibrary = QVN_BIN_DIR "/libqvn_crypto.so";

}  // namespace qvn::crypto_lib::testing
