/*
 * Checks a deciphered header against six rules, each held as a rule paired with a predicate and
 * tried in table order. CheckHeader returns the first rule whose predicate reports a break, so the
 * order decides which rule is named when several are broken.
 */
#include "common/protocol/header_check.h"

#include <array>

namespace qvn::protocol {
namespace {

constexpr uint16_t kHelloSize = 8;

bool IsHandshakeType(uint16_t type) {
    return type == kTypeHello || type == kTypeResponse;
}

uint16_t HighestType(ProtocolRole receiver) {
    return receiver == ProtocolRole::Host ? kTypeLogOff : kTypeScreenUpdate;
}

struct RuleEntry {
    HeaderRule rule;
    bool (*broken)(ProtocolRole receiver, const MessageHeader& header, bool authenticated);
};

// The Hello size rule comes first and applies only at the host. So a 9-octet Hello after
// authentication is reported as a size break, and a type 1 at the console is never held to 8
// octets.
constexpr std::array<RuleEntry, 6> kRules = {{
    {HeaderRule::HelloSizeIsEight,
     [](ProtocolRole receiver, const MessageHeader& header, bool) {
         return receiver == ProtocolRole::Host && header.type == kTypeHello &&
                header.size != kHelloSize;
     }},
    {HeaderRule::HandshakeOnlyBeforeAuth,
     [](ProtocolRole, const MessageHeader& header, bool authenticated) {
         return IsHandshakeType(header.type) && authenticated;
     }},
    {HeaderRule::CommandsOnlyAfterAuth,
     [](ProtocolRole, const MessageHeader& header, bool authenticated) {
         return !IsHandshakeType(header.type) && !authenticated;
     }},
    {HeaderRule::TypeInRange,
     [](ProtocolRole receiver, const MessageHeader& header, bool) {
         // This rule is reached only once the handshake rules have passed, so an out-of-range type
         // before authentication is already reported as CommandsOnlyAfterAuth.
         return header.type < kTypeHello || header.type > HighestType(receiver);
     }},
    {HeaderRule::CopiesMatch,
     [](ProtocolRole, const MessageHeader& header, bool) {
         return header.type_copy != header.type || header.size_copy != header.size;
     }},
    {HeaderRule::SizeWithinLimit,
     [](ProtocolRole, const MessageHeader& header, bool) { return header.size > kMaxPayloadSize; }},
}};

}  // namespace

std::optional<HeaderRule> CheckHeader(ProtocolRole receiver, const MessageHeader& header,
                                      bool authenticated) {
    for (const RuleEntry& entry : kRules) {
        if (entry.broken(receiver, header, authenticated)) {
            return entry.rule;
        }
    }
    return std::nullopt;
}

}  // namespace qvn::protocol
