// Throughput of the link cipher on the largest message a connection carries
// (a 5 MiB screen update, enciphered in place in one call), and the cost of
// one crypto library call with its load and unload.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "common/crypto_lib/crypto_lib.h"
#include "common/crypto_lib/link_cipher.h"

namespace {

constexpr int32_t kLargestMessageOctets = 5 * 1024 * 1024;

template <auto kTransform>
void BM_LinkCipher(benchmark::State& state) {
    std::vector<uint8_t> message(kLargestMessageOctets);
    for (size_t i = 0; i < message.size(); ++i) {
        message[i] = uint8_t(i * 131 + 7);
    }
    qvn::crypto_lib::LinkCipherState key = qvn::crypto_lib::kInitialLinkKey;
    for (auto _ : state) {
        kTransform(message.data(), message.data(), kLargestMessageOctets, key);
        benchmark::DoNotOptimize(message.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kLargestMessageOctets);
}
BENCHMARK(BM_LinkCipher<qvn::crypto_lib::EncryptStream64>)->Name("BM_EncryptStream64_5MiB");
BENCHMARK(BM_LinkCipher<qvn::crypto_lib::DecryptStream64>)->Name("BM_DecryptStream64_5MiB");

// Load, look up, call and unload: the price every binding routine pays. The
// library is found as the programs find it (QVN_CRYPTO_LIBRARY or beside the
// program); without it the figure is that of a failed load.
void BM_MD5OfTextWithLibraryLoad(benchmark::State& state) {
    const qvn::OctetString challenge(10, 'c');
    for (auto _ : state) {
        benchmark::DoNotOptimize(qvn::crypto_lib::MD5OfText(challenge));
    }
}
BENCHMARK(BM_MD5OfTextWithLibraryLoad);

}  // namespace
