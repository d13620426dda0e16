// Which end of a connection a protocol routine works for: the two ends know
// different control frames and apply different header rules.
//
//   qvn::protocol::MessageReader reader(qvn::protocol::ProtocolRole::Host);
//   bool console = role == qvn::protocol::ProtocolRole::Console;
#pragma once

namespace qvn::protocol {

enum class ProtocolRole {
    Host,
    Console,
};

}  // namespace qvn::protocol
