// Socket failures are reported with the Winsock error numbers that the
// suite's texts and "error:s%d" reason codes carry.
//
//   int code = qvn::platform::WinsockErrorCode(errno);             // ECONNREFUSED -> 10061
//   int lookup = qvn::platform::WinsockLookupErrorCode(EAI_AGAIN);  // -> 11002
#pragma once

namespace qvn::platform {

// Winsock number of an errno value of a socket call: 0 for 0 (a read of
// 0 bytes), 10107 for a failure without a Winsock counterpart of its own.
int WinsockErrorCode(int errno_value);

// Winsock number of a getaddrinfo() result; 0 when it has none.
int WinsockLookupErrorCode(int getaddrinfo_result);

}  // namespace qvn::platform
