// The Host's end of one console connection (TClientHandler_RX_Thrd): admits
// or refuses the console, runs the challenge-response authentication, carries
// out its commands and keeps the link alive. It runs on a thread of its own,
// waiting on its socket with poll until input arrives, its next keep-alive
// deadline comes or its owner stops it. A console that takes none of the
// Host's octets for the keep-alive's silence limit is closed like a silent
// one. When it ends it leaves EndReason for the listener, which logs it when
// it reaps the connection.
//
//   auto connection = std::make_unique<TClientHandler_RX_Thrd>(socket, peer, environment, list);
//   connection->Start();  // ... later: !connection->Running(), log connection->EndReason()
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "common/platform/unique_descriptor.h"
#include "common/protocol/connection_wait.h"
#include "common/protocol/failure_texts.h"
#include "common/protocol/keep_alive.h"
#include "common/protocol/message_reader.h"
#include "common/protocol/message_sender.h"
#include "common/protocol/random_octets.h"
#include "host/connection/connection_environment.h"
#include "host/messages/lingvo_lib.h"

namespace qvn::host {

class ConnectionList;

class TClientHandler_RX_Thrd {
  public:
    // Takes the accepted socket; the thread starts with Start().
    TClientHandler_RX_Thrd(platform::UniqueDescriptor socket, std::string peer_address,
                           const ConnectionEnvironment& environment, ConnectionList& list);
    // Stops the thread and waits for it, stops the scanner, releases held
    // input and closes the socket.
    ~TClientHandler_RX_Thrd();
    TClientHandler_RX_Thrd(const TClientHandler_RX_Thrd&) = delete;
    TClientHandler_RX_Thrd& operator=(const TClientHandler_RX_Thrd&) = delete;

    // False when no thread could be made; the connection is then dropped.
    bool Start();
    // Wakes the thread, and any send waiting for room, and makes it end;
    // does not wait.
    void RequestStop();

    // Cleared when the connection has ended; EndReason is final from then on.
    bool Running() const { return running_.load(std::memory_order_acquire); }
    const std::string& EndReason() const { return end_reason_; }
    const std::string& PeerAddress() const { return peer_address_; }
    bool Authenticated() const { return authenticated_.load(); }
    // False for the repeated refusals of a blocked address: one line per
    // blocking is enough.
    bool LogsEnd() const { return logs_end_; }
    bool ScreenActive() const { return screen_active_.load(); }

  private:
    void Run();
    void HandleReadEvent(protocol::ReadEvent& event);
    // The lockout, the limit and the IP filter, applied once the first
    // header is whole; false when the console was refused.
    bool Admit();
    bool RefuseLockedOut();
    void CountFailedAuthentication();
    std::optional<int64_t> NextDeadline() const;
    bool AuthenticationTimeIsUp() const;
    void HandleControlFrame(protocol::ControlFrame frame);
    void ApplyKeepAlive();
    // False when the connection must end with a CloseNotice.
    bool HandleMessage(protocol::ReceivedMessage& message);
    bool HandleHello(std::span<uint8_t> payload);
    bool HandleResponse(std::span<uint8_t> payload);
    void StartScreen();
    void StopScreen();
    void InjectInput(std::span<uint8_t> payload);
    void SetColorDepth(std::span<uint8_t> payload);
    void PassPowerCommand(uint16_t type);

    void Refuse(protocol::ControlFrame frame, protocol::ProtocolFailure failure);
    bool FailAuthentication(HostText reason);
    bool RefuseResponse();
    std::string ResponseRefusedText() const;
    bool SendChallenge();
    void SendWelcome();
    void LogScreenViewing(HostText started_or_terminated) const;
    bool SendScreenUpdate(const protocol::ScreenUpdateGeometry& geometry,
                          std::span<const uint8_t> payload);
    // Ends the loop with the line the listener logs; CloseWith first sends
    // a CloseNotice.
    void End(std::string reason);
    void CloseWith(std::string reason);
    std::string FailureText(protocol::ProtocolFailure failure,
                            const protocol::FailureContext& context) const;
    std::string FailureText(protocol::ProtocolFailure failure) const;
    bool PingAllowed() const;

    platform::UniqueDescriptor socket_;
    const std::string peer_address_;
    const ConnectionEnvironment& environment_;
    ConnectionList& list_;

    protocol::StopSignal stop_;
    protocol::MessageSender sender_;
    protocol::MessageReader reader_;
    protocol::KeepAlive keep_alive_;
    protocol::ChallengeBytes challenge_;

    int64_t authentication_deadline_ms_ = 0;
    bool admitted_ = false;  // the connection thread's own
    bool keyed_challenge_sent_ = false;
    bool failure_counted_ = false;
    bool logs_end_ = true;
    std::atomic<bool> running_ = true;
    std::atomic<bool> authenticated_ = false;
    std::atomic<bool> screen_active_ = false;
    std::string end_reason_;
    bool loop_running_ = true;  // the connection thread's own
    uint16_t ConsolePlatform = 0;

    // Made and dropped by the connection thread only (and by the destructor
    // once that thread has ended).
    std::unique_ptr<ConnectionScanner> scanner_;
    std::unique_ptr<ConnectionInput> input_;

    std::thread thread_;
};

}  // namespace qvn::host
