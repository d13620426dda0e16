// TClientHandler_RX_Thrd, the console end of one connection to a Host: its
// own thread sends Hello, answers the Challenge (from the stored sealed key,
// or by asking through the KeyWaitList), receives the Welcome, hands screen
// updates to the owner's screen, keeps the link alive with the console's
// time-outs, and ends with a closing text and its message kind. Other threads
// send commands and input through Send, which only queues them: the
// connection's thread writes them, so a Host that stops reading never blocks
// the Admin's interface.
//
// The thread never spins: it waits with poll on its socket and a wake-up
// (stop, key answered, screen closed, a message queued), bounded by its next
// keep-alive deadline. Its sender gives up on a Host that takes nothing for
// the silence limit, and a Host that leaves the whole outgoing queue unread
// ends the connection at once, so a Host that stops reading cannot pin the
// console.
//
//   TClientHandler_RX_Thrd connection(std::move(socket), sealed_key, "10.0.0.7", "lab-3",
//                                     shared, owner);
//   connection.Start();                       // events arrive on the owner (connection_owner.h)
//   connection.SendCommand(protocol::kTypeStartScreen);
//   connection.Destroy();                     // from the owner's thread, never from an event
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "admin/connection/connection_owner.h"
#include "admin/connection/outgoing_queue.h"
#include "admin/connection/screen_hand_off.h"
#include "admin/keys/key_wait_list.h"
#include "admin/keys/master_key.h"
#include "admin/settings/timeout_setting.h"
#include "common/platform/unique_descriptor.h"
#include "common/platform/wake_event.h"
#include "common/protocol/connection_wait.h"
#include "common/protocol/failure_texts.h"
#include "common/protocol/keep_alive.h"
#include "common/protocol/message_reader.h"
#include "common/protocol/message_sender.h"

namespace qvn::admin {

// What every connection of the console shares; all must outlive it.
struct ConsoleShared {
    const TimeoutSetting& timeouts;      // read on every pass of the loop
    const WorkingKeyStore& working_key;  // copied whole when a sealed key is opened
    KeyWaitList& key_wait_list;
};

// What the owner reads about a connection, taken at once under its lock.
struct ConnectionFacts {
    bool running = true;  // the loop has not ended yet
    bool authenticated = false;
    std::string EndReason;  // empty: no text of the connection's own
    protocol::MainMessageKind EndKind = protocol::MainMessageKind::Error;
    std::string HostVersion;
    uint8_t HostPlatform = 0;
    uint8_t HostIsService = 0;
    uint8_t HostSecurityLevel = 0;
    uint8_t HostKeyUse = 0;
};

class TClientHandler_RX_Thrd {
  public:
    // socket: connected and blocking. stored_key: the Host's sealed key from
    // the address book (empty for none).
    TClientHandler_RX_Thrd(platform::UniqueDescriptor socket, OctetString stored_key,
                           std::string address, std::string display_name,
                           const ConsoleShared& shared, ConnectionOwner& owner);
    ~TClientHandler_RX_Thrd();  // Destroy()
    TClientHandler_RX_Thrd(const TClientHandler_RX_Thrd&) = delete;
    TClientHandler_RX_Thrd& operator=(const TClientHandler_RX_Thrd&) = delete;

    void Start();

    // Queues a framed message (header enciphered when written) for the
    // connection's thread and returns at once. False when the connection has
    // ended, the payload is too large, or the queue is full: a Host that
    // leaves that much unread ends the connection as not responding.
    bool Send(uint16_t type, std::span<const uint8_t> payload, bool encipher_payload);
    bool SendCommand(uint16_t type);  // StartScreen, StopScreen, the power commands

    // Asks the loop to end (the main window's Disconnect; "Running" cleared).
    void RequestStop();
    // The loop has run to its end.
    bool Finished() const { return finished_.load(); }
    // Stops and joins the thread; detaches the screen (OnScreenClosed on this
    // thread when one was attached); shuts the socket down. Idempotent.
    void Destroy();

    ConnectionFacts Facts() const;
    const std::string& DisplayName() const { return display_name_; }
    const std::string& Address() const { return address_; }

    // The request this connection waits on, while it waits for a key.
    std::shared_ptr<KeyRequest> PendingKeyRequest() const;

    // The screen: updates go to the sink's owner through the hand-off once
    // attached; without one they are deciphered and dropped.
    void AttachScreen(std::shared_ptr<ScreenSink> sink);
    // Owner's thread, for OnBandWaiting: decodes the waiting band.
    void ApplyPendingScreenUpdate(const ScreenApply& apply);
    // The window was closed (after its StopScreen went out): updates are
    // dropped from now on and OnScreenClosed follows from the connection.
    void CloseScreen();

  private:
    struct Failure {
        std::string text;
        protocol::MainMessageKind kind;
        bool send_close_notice;
    };

    void Run();
    std::optional<Failure> Pass();
    // Connection thread: writes what other threads queued, oldest first.
    void SendQueued(std::vector<OutgoingMessage> messages);
    void SendNow(uint16_t type, std::span<uint8_t> payload);
    std::optional<Failure> HandleReadEvent(protocol::ReadEvent& event);
    std::optional<Failure> HandleControlFrame(protocol::ControlFrame frame);
    std::optional<Failure> HandleMessage(protocol::ReceivedMessage& message);
    std::optional<Failure> HandleChallenge(std::vector<uint8_t>& payload);
    std::optional<Failure> HandleWelcome(std::vector<uint8_t>& payload);
    std::optional<Failure> HandleScreenUpdate(protocol::ReceivedMessage& message);
    std::optional<Failure> HandleKeyRequest();
    std::optional<Failure> Respond();
    // Waits for input, a wake-up or the deadline; true when the socket has
    // something to read (or a failure to report).
    bool WaitForInput(std::optional<int64_t> deadline_ms);
    void Wake();
    void AskForKey(const std::vector<uint8_t>& payload);
    void EmitScreenClosedIfDue();
    Failure ProtocolFailure(protocol::ProtocolFailure failure, bool send_close_notice,
                            int socket_code = 0) const;
    Failure LinkError() const;
    Failure CryptoFailure() const;
    void Finish(const std::optional<Failure>& failure);

    const std::string address_;
    const std::string display_name_;
    const ConsoleShared shared_;
    ConnectionOwner& owner_;
    platform::UniqueDescriptor socket_;
    platform::WakeEvent wake_;  // key answered, screen closed, message queued
    protocol::StopSignal stop_;
    protocol::MessageSender sender_;
    OutgoingQueue outgoing_;
    std::atomic<bool> outgoing_overflowed_ = false;
    protocol::MessageReader reader_;
    protocol::KeepAlive keep_alive_;
    ScreenHandOff screen_;
    std::atomic<bool> screen_closed_due_ = false;
    std::atomic<bool> finished_ = false;
    std::thread thread_;
    bool destroyed_ = false;

    // Used by the connection thread only.
    OctetString stored_key_;    // sealed key from the address book; wiped after use
    OctetString key_material_;  // the private key string for the Response; wiped after use
    std::optional<protocol::ChallengeBytes> challenge_;
    bool challenge_seen_ = false;
    bool response_sent_ = false;
    bool authenticated_ = false;
    uint8_t key_use_ = 0;
    uint8_t security_level_ = 0;

    mutable std::mutex facts_lock_;  // guards facts_ and key_request_
    ConnectionFacts facts_;
    std::shared_ptr<KeyRequest> key_request_;
};

}  // namespace qvn::admin
