// The receiver's check of a deciphered header: the rules of the host and of
// the console, applied in a fixed order; the first rule broken is reported.
//
//   auto broken = qvn::protocol::CheckHeader(ProtocolRole::Host, header, authenticated);
//   if (broken) { /* reason "d2": send a CloseNotice and close */ }
#pragma once

#include <optional>

#include "common/protocol/message_header.h"
#include "common/protocol/protocol_role.h"

namespace qvn::protocol {

// The rules in the order they are applied.
enum class HeaderRule {
    HelloSizeIsEight,         // host only: a type 1 announces exactly 8 octets
    HandshakeOnlyBeforeAuth,  // types 1 and 2 only before authentication
    CommandsOnlyAfterAuth,    // every other type only after it
    TypeInRange,              // host 1..10, console 1..3
    CopiesMatch,              // type and size copies equal the fields
    SizeWithinLimit,          // at most kMaxPayloadSize
};

// The first rule the header breaks, or nothing when it passes.
std::optional<HeaderRule> CheckHeader(ProtocolRole receiver, const MessageHeader& header,
                                      bool authenticated);

}  // namespace qvn::protocol
