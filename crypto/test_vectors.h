// Test-only access to the known-answer cases of testdata/crypto.json.
//
//   for (const auto& c : qvn::crypto::testing::VectorGroup("md5")) {
//       Octets input = qvn::crypto::testing::FromHex(c["input"]);  }
#pragma once

#include <stdint.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qvn::crypto::testing {

using Octets = std::vector<uint8_t>;

inline const nlohmann::json& VectorGroup(const std::string& name) {
    static const nlohmann::json vectors = [] {
        std::ifstream file(std::string(QVN_TEST_DATA_DIR) + "/crypto.json");
        return nlohmann::json::parse(file);
    }();
    return vectors.at("groups").at(name);
}

inline Octets FromHex(const std::string& hex) {
    Octets octets;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        octets.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return octets;
}

}  // namespace qvn::crypto::testing
