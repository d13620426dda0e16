// The words that the Host and the Admin show for a socket error number
// (the Winsock numbers of socket_error_codes.h).
//
//   std::string_view why = qvn::platform::SocketErrorWords(10061);
#pragma once

#include <cstdint>
#include <string_view>

namespace qvn::platform {

// What a number without words of its own reads as.
inline constexpr std::string_view kNoSocketErrorWords = "some reason";

// The words for a socket error number; kNoSocketErrorWords for a number
// without.
std::string_view SocketErrorWords(int64_t code);

}  // namespace qvn::platform
