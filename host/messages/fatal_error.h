// The Host's report of a start-up failure that ends the process: a log line
// "Fatal error: <cause>" and an error pop-up.
//
//   qvn::host::ReportFatalError("BindServerSocketError", 10048);
//   // cause: "port 5279 already in use (BindServerSocketError:10048)"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/messages/lingvo_lib.h"

namespace qvn::host {

// For the four socket steps ("WSAStartupError", "CreateServerSocketError",
// "BindServerSocketError", "ListenServerSocketError") the words of the socket
// error followed by " (<detail>:<code>)"; any other detail is the cause itself.
std::string FatalErrorCause(std::string_view detail, int socket_error_code, uint32_t port);

// A failure pop-up's text: the headline (by default the apology for a failed
// start), CR LF, "Cause: <cause>", CR LF, the contact line. The service
// switches use it with "Unable to install service" and the like.
std::string FatalErrorMessage(std::string_view cause,
                              HostText headline = HostText::UnableToExecute);

// Logs and shows the failure (port from HostSettings()), then waits 100 ms so
// the pop-up can appear before the caller ends the process. Closing the
// listening socket stays with its owner.
void ReportFatalError(std::string_view detail, int socket_error_code = 0);

}  // namespace qvn::host
