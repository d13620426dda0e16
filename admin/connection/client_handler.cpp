/*
 * Runs one Admin-side connection to a Host on its own thread. Run sends Hello, then repeats Pass
 * until a failure or a stop. Each pass refreshes the timeouts, reports a due screen close, sends
 * what other threads queued, checks a pending key request, polls the socket together with the stop
 * and wake descriptors, handles what was read and runs the keep-alive. Incoming Challenge, Welcome
 * and ScreenUpdate messages drive authentication and the screen; facts read by other threads sit
 * under facts_lock_. Finish flushes the queue, records the end reason and tells the owner, while
 * Destroy stops and joins the thread.
 */
#include "admin/connection/client_handler.h"

#include <poll.h>
#include <strings.h>

#include <cerrno>

#include "admin/connection/console_messages.h"
#include "admin/keys/challenge_key.h"
#include "admin/messages/lingvo_lib.h"

namespace qvn::admin {
namespace {

using protocol::MainMessageKind;

// A Ping or Pong where none is allowed ends the link without a text.
constexpr char kNoText[] = "";

}  // namespace

// The sender and the keep-alive start from the timeouts current at construction. The sender also
// receives stop_, so a raised stop ends a send that is waiting on the Host.
TClientHandler_RX_Thrd::TClientHandler_RX_Thrd(platform::UniqueDescriptor socket,
                                               OctetString stored_key, std::string address,
                                               std::string display_name,
                                               const ConsoleShared& shared, ConnectionOwner& owner)
    : address_(std::move(address)),
      display_name_(std::move(display_name)),
      shared_(shared),
      owner_(owner),
      socket_(std::move(socket)),
      sender_(socket_.get(), shared.timeouts.Current().SilenceLimitMs(), &stop_),
      reader_(protocol::ProtocolRole::Console),
      keep_alive_(shared.timeouts.Current()),
      stored_key_(std::move(stored_key)) {}

TClientHandler_RX_Thrd::~TClientHandler_RX_Thrd() {
    Destroy();
    // The keys are wiped only after Destroy has joined the thread, so the thread can no longer
    // read them.
    WipeOctets(stored_key_);
    WipeOctets(key_material_);
}

void TClientHandler_RX_Thrd::Start() {
    thread_ = std::thread([this] { Run(); });
}

bool TClientHandler_RX_Thrd::Send(uint16_t type, std::span<const uint8_t> payload,
                                  bool encipher_payload) {
    // Pushes come from other threads. Waking the connection thread makes the message leave on its
    // next pass rather than after the poll deadline.
    switch (outgoing_.Push(type, payload, encipher_payload)) {
        case OutgoingQueue::Pushed::Queued:
            Wake();
            return true;
        case OutgoingQueue::Pushed::Full:
            // A full queue means the Host is not reading. The flag makes Run report the end as
            // unanswered probes.
            outgoing_overflowed_ = true;
            RequestStop();  // also ends a send that waits for the Host to read
            return false;
        case OutgoingQueue::Pushed::TooLarge:
        // An oversized message or a push after Close is dropped, and false is returned without
        // stopping.
        case OutgoingQueue::Pushed::Closed:
            break;
    }
    return false;
}

bool TClientHandler_RX_Thrd::SendCommand(uint16_t type) {
    return Send(type, {}, false);
}

void TClientHandler_RX_Thrd::RequestStop() {
    stop_.Raise();
    screen_.Interrupt();
}

void TClientHandler_RX_Thrd::Destroy() {
    // destroyed_ makes a second call, such as the destructor's after an explicit Destroy, do
    // nothing.
    if (destroyed_) {
        return;
    }
    destroyed_ = true;
    RequestStop();
    if (thread_.joinable()) {
        thread_.join();
    }
    outgoing_.Close();  // a connection never started never sends what was queued
    const bool had_screen = screen_.Detach();
    // The owner hears of the screen close once: either because this detach found a screen, or
    // because a close from CloseScreen was still waiting for the thread to report it. exchange
    // clears that flag so no later report repeats it.
    if (had_screen || screen_closed_due_.exchange(false)) {
        owner_.OnScreenClosed(*this);
    }
    sender_.BeginTeardown();
}

ConnectionFacts TClientHandler_RX_Thrd::Facts() const {
    std::lock_guard guard(facts_lock_);
    return facts_;
}

std::shared_ptr<KeyRequest> TClientHandler_RX_Thrd::PendingKeyRequest() const {
    std::lock_guard guard(facts_lock_);
    return key_request_;
}

void TClientHandler_RX_Thrd::AttachScreen(std::shared_ptr<ScreenSink> sink) {
    screen_.Attach(std::move(sink));
}

void TClientHandler_RX_Thrd::ApplyPendingScreenUpdate(const ScreenApply& apply) {
    screen_.ApplyPending(apply);
}

void TClientHandler_RX_Thrd::CloseScreen() {
    // Only a detach that found a screen marks the close as due. The connection thread, woken here,
    // reports it to the owner from its own pass.
    if (screen_.Detach()) {
        screen_closed_due_ = true;
        Wake();
    }
}

void TClientHandler_RX_Thrd::Wake() {
    wake_.Raise();
}

void TClientHandler_RX_Thrd::Run() {
    std::vector<uint8_t> hello = BuildHelloPayload();
    SendNow(protocol::kTypeHello, hello);  // a dead link shows on the first read
    std::optional<Failure> failure;
    while (!failure && !stop_.Raised()) {
        failure = Pass();
    }
    // A stop raised by a full queue carries no failure of its own, so it is given one here and the
    // end reason gets set.
    if (!failure && outgoing_overflowed_) {
        failure = ProtocolFailure(protocol::ProtocolFailure::ProbesUnanswered, false);
    }
    Finish(failure);
}

void TClientHandler_RX_Thrd::SendQueued(std::vector<OutgoingMessage> messages) {
    for (OutgoingMessage& message : messages) {
        sender_.SendParts(message.header, message.payload, true, message.encipher_payload);
        WipeQueuedPayload(message);
    }
}

void TClientHandler_RX_Thrd::SendNow(uint16_t type, std::span<uint8_t> payload) {
    protocol::HeaderBytes header =
        protocol::BuildMessageHeader(type, static_cast<uint32_t>(payload.size()));
    sender_.SendParts(header, payload, true, true);
}

std::optional<TClientHandler_RX_Thrd::Failure> TClientHandler_RX_Thrd::Pass() {
    // The timeouts are re-read every pass, so a settings change reaches a running connection.
    keep_alive_.SetTimeouts(shared_.timeouts.Current());
    EmitScreenClosedIfDue();
    SendQueued(outgoing_.TakeAll());
    if (std::optional<Failure> failure = HandleKeyRequest()) {
        return failure;
    }
    // The deadline depends on whether a message is half read. The poll returns at that deadline
    // even when no input arrives.
    if (WaitForInput(keep_alive_.NextDeadline(reader_.MessageInProgress()))) {
        protocol::ReadEvent event = reader_.ReceiveFrom(socket_.get(), authenticated_);
        if (event.bytes_received > 0) {
            keep_alive_.BytesReceived();
        }
        if (std::optional<Failure> failure = HandleReadEvent(event)) {
            return failure;
        }
    }
    // A send that could not complete ends the link as unanswered probes, checked once per pass.
    if (sender_.Stalled()) {
        return ProtocolFailure(protocol::ProtocolFailure::ProbesUnanswered, false);
    }
    // Whether Ping may be sent depends on authentication and on the Host's key use being 1.
    const bool ping_allowed = protocol::PingAllowed(authenticated_, key_use_ == 1);
    switch (keep_alive_.Poll(reader_.MessageInProgress(), ping_allowed)) {
        case protocol::KeepAliveAction::SendPing:
            sender_.SendControlFrame(protocol::ControlFrame::Ping);
            break;
        case protocol::KeepAliveAction::CloseProbesUnanswered:
            return ProtocolFailure(protocol::ProtocolFailure::ProbesUnanswered, false);
        case protocol::KeepAliveAction::CloseMessageIncomplete:
            return ProtocolFailure(protocol::ProtocolFailure::MessageIncomplete, false);
        case protocol::KeepAliveAction::None:
            break;
    }
    return std::nullopt;
}

bool TClientHandler_RX_Thrd::WaitForInput(std::optional<int64_t> deadline_ms) {
    pollfd watched[] = {
        {socket_.get(), POLLIN, 0},
        {stop_.WaitDescriptor(), POLLIN, 0},
        {wake_.Descriptor(), POLLIN, 0},
    };
    int timeout_ms = -1;
    if (deadline_ms) {
        // For example, a deadline 250 ms away gives a 250 ms poll, a deadline already passed gives
        // 0 and an immediate return, and no deadline waits until a descriptor is ready.
        const int64_t left = *deadline_ms - keep_alive_.Now();
        timeout_ms = static_cast<int>(std::clamp<int64_t>(left, 0, INT32_MAX));
    }
    if (poll(watched, std::size(watched), timeout_ms) <= 0) {
        return false;  // the deadline, or a signal: the pass goes on
    }
    // The wake descriptor is drained so it does not keep poll returning at once. A raised stop is
    // left as it is for the loop to see.
    if (watched[2].revents != 0) {
        wake_.Drain();
    }
    // Only socket input counts as true. A wake or a stop returns false, and the pass goes on to
    // its sends and keep-alive.
    return watched[0].revents != 0;
}

std::optional<TClientHandler_RX_Thrd::Failure> TClientHandler_RX_Thrd::HandleReadEvent(
    protocol::ReadEvent& event) {
    switch (event.status) {
        case protocol::ReadStatus::Pending:
            return std::nullopt;
        case protocol::ReadStatus::ControlFrameReceived:
            return HandleControlFrame(event.frame);
        case protocol::ReadStatus::MessageReceived:
            return HandleMessage(event.message);
        case protocol::ReadStatus::HeaderRejected:
            return ProtocolFailure(protocol::ProtocolFailure::HeaderCheckFailed, true);
        case protocol::ReadStatus::SocketFailed:
            return ProtocolFailure(protocol::ProtocolFailure::ReadFailed, false,
                                   event.failure.winsock_code);
    }
    return std::nullopt;
}

std::optional<TClientHandler_RX_Thrd::Failure> TClientHandler_RX_Thrd::HandleControlFrame(
    protocol::ControlFrame frame) {
    using protocol::ControlFrame;
    switch (frame) {
        case ControlFrame::CloseNotice:
            return ProtocolFailure(protocol::ProtocolFailure::CloseNoticeReceived, true);
        case ControlFrame::Ping:
        case ControlFrame::Pong:
            // A Ping or Pong before pings are allowed ends the link with an empty text and a close
            // notice.
            if (!protocol::PingAllowed(authenticated_, key_use_ == 1)) {
                return Failure{kNoText, MainMessageKind::Warning, true};
            }
            if (frame == ControlFrame::Ping) {
                sender_.SendControlFrame(ControlFrame::Pong);
            }
            return std::nullopt;
        case ControlFrame::LimitReached:
            return ProtocolFailure(protocol::ProtocolFailure::LimitReached, true);
        case ControlFrame::FilterDenied:
            return ProtocolFailure(protocol::ProtocolFailure::FilterDenied, true);
        case ControlFrame::HostAuthFailed:
            return ProtocolFailure(protocol::ProtocolFailure::HostAuthFailed, true);
    }
    return std::nullopt;
}

std::optional<TClientHandler_RX_Thrd::Failure> TClientHandler_RX_Thrd::HandleMessage(
    protocol::ReceivedMessage& message) {
    std::optional<Failure> failure;
    switch (message.header.type) {
        case protocol::kTypeChallenge:
            failure = HandleChallenge(message.payload);
            break;
        case protocol::kTypeWelcome:
            failure = HandleWelcome(message.payload);
            break;
        case protocol::kTypeScreenUpdate:
            failure = HandleScreenUpdate(message);
            break;
        default:
            break;
    }
    // Any failure from handling a message sends a close notice. Message types not listed are
    // ignored.
    if (failure) {
        failure->send_close_notice = true;
    }
    return failure;
}

std::optional<TClientHandler_RX_Thrd::Failure> TClientHandler_RX_Thrd::HandleChallenge(
    std::vector<uint8_t>& payload) {
    reader_.DecipherPayload(payload);
    if (challenge_seen_) {
        return LinkError();  // one Challenge per connection
    }
    challenge_seen_ = true;
    const std::optional<ChallengeFields> fields = ReadChallenge(payload);
    if (!fields) {
        return LinkError();
    }
    key_use_ = fields->HostKeyUse;
    {
        std::lock_guard guard(facts_lock_);
        facts_.HostKeyUse = key_use_;
    }
    // A Host that sent its challenge in the clear is answered at once, without any key.
    if (fields->clear_challenge) {
        challenge_ = fields->clear_challenge;
        return Respond();
    }
    OctetString working_key = shared_.working_key.Copy();
    // When there is both a working key and a stored sealed key, the stored key is opened and tried
    // on the challenge. A key that opens but does not fit the challenge is wiped.
    if (!working_key.empty() && !stored_key_.empty()) {
        std::optional<OctetString> opened = OpenKey(stored_key_, working_key);
        if (opened) {
            challenge_ = OpenChallenge(payload, *opened);
            if (challenge_) {
                key_material_ = std::move(*opened);
            } else {
                WipeOctets(*opened);
            }
        }
    }
    WipeOctets(working_key);
    // The stored key gets this one try and is wiped whatever the result. Any further attempt goes
    // through the prompt.
    WipeOctets(stored_key_);
    if (challenge_) {
        return Respond();
    }
    // Without a usable stored key, the administrator is asked. The pass goes on, and
    // HandleKeyRequest picks up the answer on a later pass.
    AskForKey(payload);
    return std::nullopt;
}

void TClientHandler_RX_Thrd::AskForKey(const std::vector<uint8_t>& payload) {
    // The request holds a callback that wakes this thread's poll.
    auto request = std::make_shared<KeyRequest>(display_name_, payload, [this] { Wake(); });
    {
        std::lock_guard guard(facts_lock_);
        key_request_ = request;
    }
    // The request joins the shared wait list before the owner is told, so a prompt the owner opens
    // can find it.
    shared_.key_wait_list.Append(std::move(request));
    owner_.OnNeedSecurityKey(*this);
}

std::optional<TClientHandler_RX_Thrd::Failure> TClientHandler_RX_Thrd::HandleKeyRequest() {
    std::shared_ptr<KeyRequest> request = PendingKeyRequest();
    if (!request) {
        return std::nullopt;
    }
    if (request->Refused()) {
        // A refusal ends the connection quietly, with an empty text and no close notice.
        return Failure{kNoText, MainMessageKind::Warning, false};
    }
    std::optional<KeyAnswer> answer = request->TakeAnswer();
    if (!answer) {
        return std::nullopt;
    }
    {
        std::lock_guard guard(facts_lock_);
        // The request is cleared before responding, so the same answer is not taken on a later
        // pass.
        key_request_.reset();
    }
    challenge_ = answer->challenge;
    key_material_ = std::move(answer->private_key_string);
    return Respond();
}

std::optional<TClientHandler_RX_Thrd::Failure> TClientHandler_RX_Thrd::Respond() {
    // The key material is wiped right after use. An empty payload means no response could be
    // built, and the link ends with the AuthentificationFailedOnHost text.
    std::vector<uint8_t> payload = BuildResponsePayload(*challenge_, key_material_, key_use_ == 1);
    WipeOctets(key_material_);
    if (payload.empty()) {
        return CryptoFailure();
    }
    SendNow(protocol::kTypeResponse, payload);
    response_sent_ = true;
    return std::nullopt;
}

std::optional<TClientHandler_RX_Thrd::Failure> TClientHandler_RX_Thrd::HandleWelcome(
    std::vector<uint8_t>& payload) {
    reader_.DecipherPayload(payload);
    const std::optional<WelcomeFields> fields = ReadWelcome(payload);
    if (!fields || !response_sent_) {
        return LinkError();  // no Welcome before this console has answered a Challenge
    }
    // From here on the challenge serves as both the send and the receive key, and this copy is
    // then wiped.
    sender_.SetSendKey(*challenge_);
    reader_.SetReceiveKey(*challenge_);
    explicit_bzero(challenge_->data(), challenge_->size());
    challenge_.reset();
    authenticated_ = true;
    security_level_ = fields->HostSecurityLevel;
    {
        std::lock_guard guard(facts_lock_);
        facts_.authenticated = true;
        facts_.HostVersion = fields->HostVersion;
        facts_.HostPlatform = fields->HostPlatform;
        facts_.HostIsService = fields->HostIsService;
        facts_.HostSecurityLevel = fields->HostSecurityLevel;
    }
    owner_.OnConnectionReady(*this);
    return std::nullopt;
}

std::optional<TClientHandler_RX_Thrd::Failure> TClientHandler_RX_Thrd::HandleScreenUpdate(
    protocol::ReceivedMessage& message) {
    // Band payloads are deciphered only when the Welcome gave security level 1.
    if (security_level_ == 1) {
        reader_.DecipherPayload(message.payload);  // also when no screen takes it
    }
    const protocol::ScreenUpdateGeometry geometry =
        protocol::ParseScreenUpdateGeometry(message.header_octets);
    // Any outcome other than Refused keeps the link up. A refused band detaches the screen,
    // reports its close and ends the link.
    if (screen_.Offer(geometry, message.payload) != ScreenHandOff::Outcome::Refused) {
        return std::nullopt;
    }
    if (screen_.Detach()) {
        owner_.OnScreenClosed(*this);
    }
    return LinkError();
}

void TClientHandler_RX_Thrd::EmitScreenClosedIfDue() {
    // Because of exchange, only one of this pass and Destroy reports the same close.
    if (screen_closed_due_.exchange(false)) {
        owner_.OnScreenClosed(*this);
    }
}

TClientHandler_RX_Thrd::Failure TClientHandler_RX_Thrd::ProtocolFailure(
    protocol::ProtocolFailure failure, bool send_close_notice, int socket_code) const {
    // The failure text depends on whether the link was authenticated and whether the Host's key
    // use is 1.
    const protocol::FailureContext context{authenticated_, key_use_ == 1, socket_code};
    protocol::ConsoleFailureMessage message = protocol::ConsoleFailureText(
        failure, context, display_name_, WinsockErrorText(socket_code));
    return {std::move(message.text), message.kind, send_close_notice};
}

TClientHandler_RX_Thrd::Failure TClientHandler_RX_Thrd::LinkError() const {
    // The header check's text after authentication is the link's: "d2".
    const protocol::FailureContext context{true, key_use_ == 1, 0};
    protocol::ConsoleFailureMessage message = protocol::ConsoleFailureText(
        protocol::ProtocolFailure::HeaderCheckFailed, context, display_name_, {});
    return {std::move(message.text), message.kind, true};
}

TClientHandler_RX_Thrd::Failure TClientHandler_RX_Thrd::CryptoFailure() const {
    return {FormatAdminText(AdminText::AuthentificationFailedOnHost, {display_name_}),
            MainMessageKind::Warning, false};
}

void TClientHandler_RX_Thrd::Finish(const std::optional<Failure>& failure) {
    // What was queued before the end still goes out; once the owner has
    // stopped the connection, only as much as the socket takes at once.
    outgoing_.Close();
    SendQueued(outgoing_.TakeAll());
    if (failure && failure->send_close_notice) {
        sender_.SendControlFrame(protocol::ControlFrame::CloseNotice);
    }
    std::shared_ptr<KeyRequest> request;
    {
        std::lock_guard guard(facts_lock_);
        // The pending key request is taken out under the lock and abandoned only after the lock is
        // released.
        request = std::move(key_request_);
        facts_.running = false;
        if (failure) {
            facts_.EndReason = failure->text;
            facts_.EndKind = failure->kind;
        }
    }
    if (request) {
        request->Abandon();
    }
    // finished_ is set before the owner learns that the connection has ended.
    finished_ = true;
    owner_.OnConnectionEnded(*this);
}

}  // namespace qvn::admin
