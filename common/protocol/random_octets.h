// Pseudo-random octets in 0..254 (255 never occurs): header filler from a
// generator seeded once per process, and per-connection challenge bytes.
//
//   qvn::protocol::FillWithFillerOctets(std::span(header).first(10));
//   qvn::protocol::ChallengeBytes challenge = qvn::protocol::DrawChallengeBytes();
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qvn::protocol {

inline constexpr uint8_t kMaxRandomOctet = 254;

// Each octet an independent uniform draw from 0..254. Safe from any thread.
void FillWithFillerOctets(std::span<uint8_t> octets);

// The 8 challenge bytes drawn when the host accepts a connection. They become
// the link key, so they come from the kernel's cryptographic generator.
using ChallengeBytes = std::array<uint8_t, 8>;
ChallengeBytes DrawChallengeBytes();

}  // namespace qvn::protocol
