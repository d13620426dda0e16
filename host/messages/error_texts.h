// Words for the socket and service error numbers that the Host reports in its
// log lines and pop-ups.
//
//   std::string why = qvn::host::WinsockErrorText(10048, settings.TCPPortNumber);
//   std::string service = qvn::host::ServiceErrorText(1073);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qvn::host {

// The words for a Winsock error number; 10048 names `port`. An unknown number
// gives "some reason".
std::string WinsockErrorText(int64_t code, uint32_t port);

// The same for a number given as decimal text; a text that is not a whole
// decimal number gives "some reason".
std::string WinsockErrorText(std::string_view code_text, uint32_t port);

// The words for a service error code, then " (error code:<code>)".
std::string ServiceErrorText(uint32_t code);

}  // namespace qvn::host
