#include "host/connection/client_handler.h"

#include <string.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "common/crypto_lib/crypto_lib.h"
#include "common/platform/socket_error_codes.h"
#include "host/connection/connection_list.h"
#include "host/messages/error_texts.h"

namespace qvn::host {

using protocol::ControlFrame;
using protocol::ProtocolFailure;

namespace {
// The Winsock number for "no buffer space available".
constexpr int kNoBufferSpaceCode = 10055;

// Before authentication only a Hello (8 octets) and a Response may come. A
// Response is one RSA block of the stored key, never longer than the modulus
// of the largest key string the settings accept: two length octets and at
// least one exponent octet go beside it.
constexpr size_t kLongestPayloadBeforeAuthentication = kMaxPublicKeyOctets - 3;
static_assert(kLongestPayloadBeforeAuthentication >= crypto_lib::kDigestOctets);

// Whether the event shows that a whole header has arrived.
bool HeaderArrived(const protocol::ReadEvent& event, bool awaiting_payload) {
    switch (event.status) {
        case protocol::ReadStatus::Pending:
            return awaiting_payload;
        case protocol::ReadStatus::SocketFailed:
            return false;
        default:
            return true;
    }
}
}  // namespace

TClientHandler_RX_Thrd::TClientHandler_RX_Thrd(platform::UniqueDescriptor socket,
                                               std::string peer_address,
                                               const ConnectionEnvironment& environment,
                                               ConnectionList& list)
    : socket_(std::move(socket)),
      peer_address_(std::move(peer_address)),
      environment_(environment),
      list_(list),
      // A console that takes nothing for as long as a silent one may stay
      // silent is dead: sends to it, and waits for the send lock, end then.
      sender_(socket_.get(), environment.timeouts.SilenceLimitMs(), &stop_),
      reader_(protocol::ProtocolRole::Host),
      keep_alive_(environment.timeouts),
      challenge_(protocol::DrawChallengeBytes()) {
    reader_.LimitPayloadBeforeAuthentication(kLongestPayloadBeforeAuthentication);
}

TClientHandler_RX_Thrd::~TClientHandler_RX_Thrd() {
    // Shutting the socket down first frees a send blocked on a full buffer,
    // the connection thread's or the scanner's.
    sender_.BeginTeardown();
    RequestStop();
    if (thread_.joinable()) {
        thread_.join();
    }
    scanner_.reset();
    if (input_) {
        input_->ReleaseHeldInput();
    }
    explicit_bzero(challenge_.data(), challenge_.size());
}

bool TClientHandler_RX_Thrd::Start() {
    try {
        thread_ = std::thread(&TClientHandler_RX_Thrd::Run, this);
    } catch (const std::system_error&) {
        // No thread for it: it ends at once and is reaped like any other.
        End(FailureText(ProtocolFailure::ReadFailed,
                        {false, environment_.settings.SecurityKey_Use, kNoBufferSpaceCode}));
        running_.store(false, std::memory_order_release);
        list_.SignalDisconnect();
        return false;
    }
    return true;
}

void TClientHandler_RX_Thrd::RequestStop() {
    stop_.Raise();
}

void TClientHandler_RX_Thrd::Run() {
    keep_alive_.BytesReceived();
    authentication_deadline_ms_ = keep_alive_.Now() + environment_.authentication_limit_ms;
    while (loop_running_) {
        const protocol::WaitResult woke =
            protocol::WaitForReadable(socket_.get(), stop_, NextDeadline(), keep_alive_.Now());
        if (woke == protocol::WaitResult::Stopped) {
            break;
        }
        if (woke == protocol::WaitResult::Failed) {
            End(FailureText(ProtocolFailure::ReadFailed,
                            {Authenticated(), environment_.settings.SecurityKey_Use,
                             platform::WinsockErrorCode(errno)}));
            break;
        }
        if (woke == protocol::WaitResult::Readable) {
            protocol::ReadEvent event = reader_.ReceiveFrom(socket_.get(), Authenticated());
            HandleReadEvent(event);
        }
        if (loop_running_ && AuthenticationTimeIsUp()) {
            End(FailureText(reader_.MessageInProgress() ? ProtocolFailure::MessageIncomplete
                                                        : ProtocolFailure::ProbesUnanswered));
        }
        if (loop_running_) {
            ApplyKeepAlive();
        }
    }
    // A console that leaves after a keyed Challenge without authenticating
    // failed as surely as one with a wrong digest.
    if (!Authenticated() && keyed_challenge_sent_) {
        CountFailedAuthentication();
    }
    // Frees a scanner waiting for room on the socket before waiting for it.
    stop_.Raise();
    scanner_.reset();
    screen_active_ = false;
    running_.store(false, std::memory_order_release);
    list_.SignalDisconnect();
}

std::optional<int64_t> TClientHandler_RX_Thrd::NextDeadline() const {
    const std::optional<int64_t> keep_alive = keep_alive_.NextDeadline(reader_.MessageInProgress());
    if (Authenticated()) {
        return keep_alive;
    }
    return keep_alive ? std::min(*keep_alive, authentication_deadline_ms_)
                      : authentication_deadline_ms_;
}

bool TClientHandler_RX_Thrd::AuthenticationTimeIsUp() const {
    return !Authenticated() && keep_alive_.Now() >= authentication_deadline_ms_;
}

bool TClientHandler_RX_Thrd::Admit() {
    admitted_ = true;
    if (RefuseLockedOut()) {
        return false;
    }
    const TRegistrySettings& settings = environment_.settings;
    // The count includes this connection and the ended ones not yet reaped.
    if (settings.LimitConnections_Use && list_.Count() > settings.LimitConnections_MaxCount) {
        Refuse(ControlFrame::LimitReached, ProtocolFailure::LimitReached);
        return false;
    }
    if (!AddressPassesFilter(environment_.ip_filters, peer_address_)) {
        Refuse(ControlFrame::FilterDenied, ProtocolFailure::FilterDenied);
        return false;
    }
    return true;
}

bool TClientHandler_RX_Thrd::RefuseLockedOut() {
    if (environment_.lockout == nullptr) {
        return false;
    }
    const std::optional<AuthenticationLockout::Refusal> refusal =
        environment_.lockout->Check(peer_address_);
    if (!refusal) {
        return false;
    }
    // The console shows its text for a filtered address.
    sender_.SendControlFrame(ControlFrame::FilterDenied);
    logs_end_ = refusal->log_seconds.has_value();
    End(logs_end_ ? FormatHostText(HostText::RejectedTooManyFailures,
                                   {peer_address_, std::to_string(*refusal->log_seconds)})
                  : std::string());
    return true;
}

void TClientHandler_RX_Thrd::CountFailedAuthentication() {
    if (environment_.lockout != nullptr && !failure_counted_) {
        environment_.lockout->RecordFailure(peer_address_);
    }
    failure_counted_ = true;
}

void TClientHandler_RX_Thrd::HandleReadEvent(protocol::ReadEvent& event) {
    if (event.bytes_received > 0) {
        keep_alive_.BytesReceived();
    }
    // A console is admitted or refused at its first header, whatever it
    // announces, before any payload is read.
    if (!admitted_ && HeaderArrived(event, reader_.AwaitingPayload()) && !Admit()) {
        return;
    }
    switch (event.status) {
        case protocol::ReadStatus::Pending:
            return;
        case protocol::ReadStatus::SocketFailed:
            End(FailureText(ProtocolFailure::ReadFailed,
                            {Authenticated(), environment_.settings.SecurityKey_Use,
                             event.failure.winsock_code}));
            return;
        case protocol::ReadStatus::HeaderRejected:
            // Before authentication only a Response can announce too much.
            CloseWith(!Authenticated() &&
                              event.rejected_rule == protocol::HeaderRule::SizeWithinLimit
                          ? ResponseRefusedText()
                          : FailureText(ProtocolFailure::HeaderCheckFailed));
            return;
        case protocol::ReadStatus::ControlFrameReceived:
            HandleControlFrame(event.frame);
            return;
        case protocol::ReadStatus::MessageReceived:
            if (!HandleMessage(event.message)) {
                CloseWith(end_reason_);
            }
            return;
    }
}

void TClientHandler_RX_Thrd::HandleControlFrame(ControlFrame frame) {
    switch (frame) {
        case ControlFrame::CloseNotice:
            CloseWith(FailureText(ProtocolFailure::CloseNoticeReceived));
            return;
        case ControlFrame::Ping:
        case ControlFrame::Pong:
            // Probes where they are not allowed end the connection without a
            // reason of their own: the log gets an empty line.
            if (!PingAllowed()) {
                CloseWith({});
            } else if (frame == ControlFrame::Ping) {
                sender_.SendControlFrame(ControlFrame::Pong);
            }
            return;
        default:
            return;  // the host's reader knows no other frames
    }
}

void TClientHandler_RX_Thrd::ApplyKeepAlive() {
    // The stream may now end inside a message, and the console has read
    // nothing for as long as an unanswered probe cycle lasts.
    if (sender_.Stalled()) {
        End(FailureText(ProtocolFailure::ProbesUnanswered));
        return;
    }
    switch (keep_alive_.Poll(reader_.MessageInProgress(), PingAllowed())) {
        case protocol::KeepAliveAction::None:
            return;
        case protocol::KeepAliveAction::SendPing:
            sender_.SendControlFrame(ControlFrame::Ping);
            return;
        case protocol::KeepAliveAction::CloseProbesUnanswered:
            End(FailureText(ProtocolFailure::ProbesUnanswered));
            return;
        case protocol::KeepAliveAction::CloseMessageIncomplete:
            End(FailureText(ProtocolFailure::MessageIncomplete));
            return;
    }
}

void TClientHandler_RX_Thrd::End(std::string reason) {
    end_reason_ = std::move(reason);
    loop_running_ = false;
}

void TClientHandler_RX_Thrd::CloseWith(std::string reason) {
    sender_.SendControlFrame(ControlFrame::CloseNotice);
    End(std::move(reason));
}

std::string TClientHandler_RX_Thrd::FailureText(ProtocolFailure failure,
                                                const protocol::FailureContext& context) const {
    const std::string socket_words =
        WinsockErrorText(context.socket_error_code, environment_.settings.TCPPortNumber);
    return protocol::HostFailureText(failure, context, peer_address_, socket_words)
        .value_or(std::string());
}

std::string TClientHandler_RX_Thrd::FailureText(ProtocolFailure failure) const {
    return FailureText(failure, {Authenticated(), environment_.settings.SecurityKey_Use, 0});
}

bool TClientHandler_RX_Thrd::PingAllowed() const {
    return protocol::PingAllowed(Authenticated(), environment_.settings.SecurityKey_Use);
}

}  // namespace qvn::host
