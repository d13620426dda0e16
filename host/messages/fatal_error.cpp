/*
 * Builds and reports the cause of a fatal start-up failure. FatalErrorCause adds socket error
 * words only when the detail is exactly the text of one of the four socket steps. ReportFatalError
 * reads the port from the settings, logs "Fatal error: " plus the cause, shows the full message as
 * an error pop-up and pauses briefly.
 */
#include "host/messages/fatal_error.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "host/messages/error_texts.h"
#include "host/messages/event_log.h"
#include "host/messages/host_message.h"
#include "host/settings/registry_settings.h"

namespace qvn::host {
namespace {

constexpr HostText kSocketSteps[] = {
    HostText::WSAStartupError,
    HostText::CreateServerSocketError,
    HostText::BindServerSocketError,
    HostText::ListenServerSocketError,
};

bool IsSocketStep(std::string_view detail) {
    // An exact match is needed; any longer detail is taken as a finished cause.
    return std::any_of(std::begin(kSocketSteps), std::end(kSocketSteps),
                       [detail](HostText step) { return HostTextOf(step) == detail; });
}

}  // namespace

std::string FatalErrorCause(std::string_view detail, int socket_error_code, uint32_t port) {
    if (!IsSocketStep(detail)) {
        return std::string(detail);
    }
    // "BindServerSocketError" with 10048 and port 6000 gives "port 6000 already in use
    // (BindServerSocketError:10048)".
    return WinsockErrorText(socket_error_code, port) + " (" + std::string(detail) + ":" +
           std::to_string(socket_error_code) + ")";
}

std::string FatalErrorMessage(std::string_view cause, HostText headline) {
    return std::string(HostTextOf(headline)) + "\r\n" +
           std::string(HostTextOf(HostText::CauseLabel)) + " " + std::string(cause) + "\r\n" +
           std::string(HostTextOf(HostText::ContactManufacturer));
}

void ReportFatalError(std::string_view detail, int socket_error_code) {
    // The port is read at report time, so a changed TCPPortNumber shows up in the cause.
    const std::string cause =
        FatalErrorCause(detail, socket_error_code, HostSettings().TCPPortNumber);
    WriteLogLine(std::string(HostTextOf(HostText::FatalErrorPrefix)) + cause);
    ShowHostMessage(FatalErrorMessage(cause), MessageIcon::Error);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

}  // namespace qvn::host
