// Speed of libqvn_crypto.so through its exports: key pairs from key texts
// (each iteration a different text; the median per text is reported as a
// counter), the RSA transforms on one block, GOST and MD5 throughput.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "crypto/qvn_crypto.h"

namespace {

// Fixed-size buffers that CreateRSAKeys fills, with the lengths it reports through the three
// pointers.
struct KeyPair {
    uint8_t e[6], n[41], d[41];
    int32_t e_length = 0, n_length = 0, d_length = 0;
};

// The text goes in as bytes with its length cast to int32_t.
void Create(const std::string& text, KeyPair& pair) {
    CreateRSAKeys(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()),
                  pair.e, pair.n, pair.d, &pair.e_length, &pair.n_length, &pair.d_length);
}

void BM_CreateRSAKeys(benchmark::State& state) {
    // Each iteration's own timing is kept so the median and maximum per text can be reported as
    // counters.
    std::vector<double> microseconds;
    int64_t counter = 0;
    KeyPair pair;
    for (auto _ : state) {
        // A new text for every iteration, so no key pair is computed twice; only the Create call
        // falls inside the measured span.
        const std::string text = "Security-Key-" + std::to_string(counter++);
        const auto start = std::chrono::steady_clock::now();
        Create(text, pair);
        const auto stop = std::chrono::steady_clock::now();
        microseconds.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
        benchmark::DoNotOptimize(pair.n);
    }
    // Sorting makes index size / 2 the median: with 2000 iterations, element 1000, the upper of
    // the two middle values; back() is the maximum.
    std::sort(microseconds.begin(), microseconds.end());
    state.counters["median_us"] = microseconds[microseconds.size() / 2];
    state.counters["max_us"] = microseconds.back();
}
// A fixed count keeps the counters over the same 2000 texts on every run and guarantees the vector
// is not empty.
BENCHMARK(BM_CreateRSAKeys)->Iterations(2000);

void BM_RSATransforms(benchmark::State& state) {
    KeyPair pair;
    Create("Quorvane-Security-Key", pair);
    uint8_t challenge[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    uint8_t sealed[64], opened[64];
    for (auto _ : state) {
        // The length Encrypt_RSA returns is the input length passed to Decrypt_RSA.
        const int32_t sealed_length = Encrypt_RSA(pair.e, pair.n, pair.e_length, pair.n_length,
                                                  challenge, sealed, sizeof challenge);
        benchmark::DoNotOptimize(Decrypt_RSA(pair.d, pair.n, pair.d_length, pair.n_length, sealed,
                                             opened, sealed_length));
    }
}
BENCHMARK(BM_RSATransforms);

void BM_CryptoGOST(benchmark::State& state) {
    // The buffer is transformed in place over and over; argument 0 is its size in bytes and
    // argument 1 the flag passed as the last argument.
    std::vector<uint8_t> buffer(static_cast<size_t>(state.range(0)), 0x5A);
    uint8_t key[32];
    // The key bytes are i * 7 for i from 0 to 31, so at most 217, which fits in a byte.
    for (int i = 0; i < 32; ++i) {
        key[i] = static_cast<uint8_t>(i * 7);
    }
    const uint8_t encrypt = static_cast<uint8_t>(state.range(1));
    for (auto _ : state) {
        Crypto_GOST(buffer.data(), key, buffer.data(), static_cast<int32_t>(buffer.size()),
                    encrypt);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// Both values of the flag, each on 64 KiB.
BENCHMARK(BM_CryptoGOST)->Args({64 * 1024, 1})->Args({64 * 1024, 0});

void BM_HashMD5(benchmark::State& state) {
    std::vector<uint8_t> buffer(static_cast<size_t>(state.range(0)), 0x33);
    uint8_t digest[16];
    for (auto _ : state) {
        Hash_MD5(buffer.data(), digest, static_cast<int32_t>(buffer.size()));
        // Keeps the digest, which is never read, from being optimised away.
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HashMD5)->Arg(64 * 1024);

}  // namespace
