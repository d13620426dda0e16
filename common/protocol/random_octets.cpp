#include "common/protocol/random_octets.h"

#include <sys/random.h>

#include <cerrno>
#include <mutex>
#include <random>

namespace qvn::protocol {
namespace {

// Takes octets from random words and drops every 255, which leaves each kept
// octet uniform over 0..254.
template <typename NextWord>
void FillBelow255(std::span<uint8_t> octets, NextWord next_word) {
    size_t filled = 0;
    while (filled < octets.size()) {
        uint64_t word = next_word();
        for (int i = 0; i < 8 && filled < octets.size(); ++i, word >>= 8) {
            const uint8_t octet = uint8_t(word);
            if (octet <= kMaxRandomOctet) {
                octets[filled++] = octet;
            }
        }
    }
}

class FillerGenerator {
  public:
    FillerGenerator() : engine_(SeedFromKernel()) {}

    void Fill(std::span<uint8_t> octets) {
        std::lock_guard lock(guard_);
        FillBelow255(octets, [this] { return engine_(); });
    }

  private:
    static uint64_t SeedFromKernel() {
        std::random_device device;
        return uint64_t(device()) << 32 | device();
    }

    std::mutex guard_;  // the engine is shared by every sending thread
    std::mt19937_64 engine_;
};

uint64_t KernelRandomWord() {
    uint64_t word = 0;
    size_t got = 0;
    auto* bytes = reinterpret_cast<uint8_t*>(&word);
    while (got < sizeof(word)) {
        const ssize_t result = getrandom(bytes + got, sizeof(word) - got, 0);
        if (result > 0) {
            got += size_t(result);
        } else if (errno != EINTR) {
            // getrandom cannot fail once the kernel pool is ready, short of a
            // seccomp filter; fall back to the C++ library's device then.
            return uint64_t(std::random_device()()) << 32 | std::random_device()();
        }
    }
    return word;
}

}  // namespace

void FillWithFillerOctets(std::span<uint8_t> octets) {
    static FillerGenerator generator;
    generator.Fill(octets);
}

ChallengeBytes DrawChallengeBytes() {
    ChallengeBytes challenge{};
    FillBelow255(challenge, KernelRandomWord);
    return challenge;
}

}  // namespace qvn::protocol
