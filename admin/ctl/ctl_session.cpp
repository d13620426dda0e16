/*
 * Drives every Host of one qvnctl run from a single thread. Each target gets a HostRun that starts
 * a non-blocking connect, and the loop in Run polls the wake event, the connecting sockets and the
 * nearest deadline until every run is Done. Connection threads only set a run's atomic flags
 * (ready, ended, need_key) and ring the wake event; Advance reads those flags on the session
 * thread, answers key requests, does the command's work on ready and finishes on ended. A run
 * moves from Connecting through Running and Stopping to Done, and the first Succeed, Fail or
 * Finish fixes its reported outcome.
 */
#include "admin/ctl/ctl_session.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

#include "admin/ctl/ctl_texts.h"
#include "admin/ctl/screen_completion.h"
#include "admin/keys/challenge_key.h"
#include "admin/messages/lingvo_lib.h"
#include "admin/screen/png_writer.h"
#include "admin/screen/screen_decoder.h"
#include "common/crypto_lib/crypto_lib.h"
#include "common/platform/socket_error_codes.h"
#include "common/platform/wake_event.h"

namespace qvn::admin {
namespace {

using protocol::MainMessageKind;

// After a power command: how long to wait for the Host to close the link.
constexpr int64_t kPowerGraceMs = 2000;
// Ports above this do not fit the uint16_t that StartConnect casts to for htons, so the range is
// checked before the cast.
constexpr int32_t kMaxPort = 65535;

// Every deadline of the session is computed from, and compared against, this one clock.
int64_t NowMs() {
    return protocol::SteadyClockMilliseconds();
}

// The frame of one Host's screen, filled on its connection thread and read by
// the session; its lock guards every field.
class CtlScreen : public ScreenSink {
  public:
    // depth_code is the depth asked with --depth; when it is empty, bands of any depth count
    // toward completion. wake rings the session after each band so it checks Complete again.
    CtlScreen(TClientHandler_RX_Thrd& connection, std::optional<uint8_t> depth_code,
              std::function<void()> wake)
        : connection_(connection), depth_code_(depth_code), wake_(std::move(wake)) {}

    // Runs on the connection thread. The connection hands its pending band to Apply, which takes
    // the lock, and the session is woken only after the band has been applied.
    void OnBandWaiting() override {
        connection_.ApplyPendingScreenUpdate(
            [this](const protocol::ScreenUpdateGeometry& geometry,
                   std::span<const uint8_t> payload) { return Apply(geometry, payload); });
        wake_();
    }

    // The whole screen has come at the asked depth.
    bool Complete(int64_t now_ms) const {
        std::lock_guard guard(lock_);
        return completion_.Complete(now_ms);
    }

    // When Complete could next become true by silence alone.
    std::optional<int64_t> QuietDeadline() const {
        std::lock_guard guard(lock_);
        return completion_.QuietDeadline();
    }

    // Width, height and the PNG are taken under one lock, so the reported size is the size of the
    // frame that was written. SaveScreen treats a non-zero result as an errno.
    int Write(const std::string& path, int& width, int& height) const {
        std::lock_guard guard(lock_);
        width = frame_.Width();
        height = frame_.Height();
        return WritePng(frame_, path);
    }

  private:
    // A false return means the decoder rejected the band. On a resize the completion tracker
    // restarts at the new size before this band is counted. A band whose depth differs from the
    // asked one is still drawn but does not advance completion: with --depth 8, a 32-bit band sent
    // before the Host switched depth changes the frame only.
    bool Apply(const protocol::ScreenUpdateGeometry& geometry, std::span<const uint8_t> payload) {
        std::lock_guard guard(lock_);
        const DecodeResult result = decoder_.Apply(geometry, payload, frame_);
        if (!result.applied) {
            return false;
        }
        if (result.frame_resized) {
            completion_.Reset(frame_.Width(), frame_.Height());
        }
        if (depth_code_ && geometry.depth_code != *depth_code_) {
            return true;  // a band of the depth before the change
        }
        completion_.BandApplied(result.changed, NowMs());
        return true;
    }

    TClientHandler_RX_Thrd& connection_;
    const std::optional<uint8_t> depth_code_;
    const std::function<void()> wake_;
    // Mutable so the const readers can lock it; the connection thread writes the frame while the
    // session thread reads it.
    mutable std::mutex lock_;
    ScreenDecoder decoder_;
    FrameBuffer frame_;
    ScreenCompletion completion_;
};

// Connecting holds only the socket; Running has a live connection; Stopping has asked that
// connection to stop and waits for ended; Done is never left.
enum class Phase { Connecting, Running, Stopping, Done };

// One Host of the session. Its connection's events arrive on the connection
// thread as flags; the session acts on them on its own thread.
struct HostRun : ConnectionOwner {
    // Every run of a session gets the same absolute deadline, which Run computes once.
    HostRun(const CtlTarget& target, int64_t deadline_ms, std::function<void()> wake)
        : deadline_ms(deadline_ms), wake(std::move(wake)) {
        result.target = target;
    }

    // These callbacks run on the connection thread, so they only set a flag and wake the session.
    void OnConnectionReady(TClientHandler_RX_Thrd&) override { Raise(ready); }
    void OnConnectionEnded(TClientHandler_RX_Thrd&) override { Raise(ended); }
    void OnScreenClosed(TClientHandler_RX_Thrd&) override {}
    void OnNeedSecurityKey(TClientHandler_RX_Thrd&) override { Raise(need_key); }

    // The flag is set before the wake, so the session finds it set once it wakes.
    void Raise(std::atomic<bool>& flag) {
        flag = true;
        wake();
    }

    CtlHostResult result;
    // The first of Succeed, Fail or Finish wins. After Power's Succeed, for example, the Host
    // closing the link does not replace the text with the connection's end reason.
    bool outcome_set = false;
    Phase phase = Phase::Connecting;
    // Launch moves this descriptor into the connection, so it is valid only in Connecting.
    platform::UniqueDescriptor socket;  // while connecting
    std::unique_ptr<TClientHandler_RX_Thrd> connection;
    std::shared_ptr<CtlScreen> screen;
    const int64_t deadline_ms;
    // Set only after a power command; Stop clears it.
    std::optional<int64_t> grace_until_ms;
    const std::function<void()> wake;
    std::atomic<bool> ready = false;
    std::atomic<bool> ended = false;
    std::atomic<bool> need_key = false;
};

class CtlSession {
  public:
    // Through shared_, every connection of the session shares the same timeouts, working key and
    // key wait list.
    CtlSession(const CtlSessionSettings& settings, const WorkingKeyStore& working_key)
        : settings_(settings), shared_{timeouts_, working_key, key_wait_list_} {}

    // The deadline covers connecting as well: with a 15-second timeout, every Host must be done
    // within 15000 ms of this call. The loop ends only when every run is Done, so the key string
    // is wiped after no connection can use it any more.
    std::vector<CtlHostResult> Run(const std::vector<CtlTarget>& targets) {
        const int64_t deadline = NowMs() + settings_.timeout.count();
        for (const CtlTarget& target : targets) {
            runs_.push_back(std::make_unique<HostRun>(target, deadline, [this] { Wake(); }));
            StartConnect(*runs_.back());
        }
        while (std::any_of(runs_.begin(), runs_.end(),
                           [](const auto& run) { return run->phase != Phase::Done; })) {
            WaitForActivity();
            for (auto& run : runs_) {
                Advance(*run);
            }
        }
        std::vector<CtlHostResult> results;
        for (auto& run : runs_) {
            results.push_back(std::move(run->result));
        }
        WipeOctets(key_string_);
        return results;
    }

  private:
    void Wake() { wake_.Raise(); }

    // If connect succeeds at once, Launch runs now. On EINPROGRESS the run stays Connecting, and
    // WaitForActivity waits for POLLOUT. Any other failure goes to Fail, which marks the run Done
    // because there is no connection yet.
    void StartConnect(HostRun& run) {
        const CtlTarget& target = run.result.target;
        // ResolveTargets keeps a book record's port as stored, so the range is checked here, per
        // Host.
        if (target.port < 1 || target.port > kMaxPort) {
            return Fail(run, FormatCtlText(CtlText::BadPort, {target.name}),
                        MainMessageKind::Error);
        }
        addrinfo hints{};
        // IPv4 only; the first address found is used.
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (const int status = getaddrinfo(target.address.c_str(), nullptr, &hints, &found);
            status != 0) {
            return FailToConnect(run, platform::WinsockLookupErrorCode(status));
        }
        // The address is copied out before freeaddrinfo releases the list it points into.
        sockaddr_in address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
        freeaddrinfo(found);
        // getaddrinfo was called without a service, so the port is set here in network order.
        address.sin_port = htons(static_cast<uint16_t>(target.port));
        run.socket.Reset(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (!run.socket.valid()) {
            return FailToConnect(run, platform::WinsockErrorCode(errno));
        }
        if (connect(run.socket.get(), reinterpret_cast<const sockaddr*>(&address),
                    sizeof address) == 0) {
            return Launch(run);
        }
        if (errno != EINPROGRESS) {
            return FailToConnect(run, platform::WinsockErrorCode(errno));
        }
    }

    void FailToConnect(HostRun& run, int code) {
        Fail(
            run,
            FormatAdminText(AdminText::UnableToConnect,
                            {run.result.target.name, WinsockErrorText(code), std::to_string(code)}),
            MainMessageKind::Error);
    }

    // The socket is connected: hand it, blocking again, to a connection.
    void Launch(HostRun& run) {
        // The phase becomes Running before Start; from this point run.socket is empty because the
        // connection owns the descriptor.
        const int flags = fcntl(run.socket.get(), F_GETFL);
        fcntl(run.socket.get(), F_SETFL, flags & ~O_NONBLOCK);
        const CtlTarget& target = run.result.target;
        run.connection = std::make_unique<TClientHandler_RX_Thrd>(
            std::move(run.socket), target.sealed_key, target.address, target.name, shared_, run);
        run.phase = Phase::Running;
        run.connection->Start();
    }

    void WaitForActivity() {
        // watched[0] is always the wake event, and entry index + 1 belongs to connecting[index].
        std::vector<pollfd> watched = {{wake_.Descriptor(), POLLIN, 0}};
        std::vector<HostRun*> connecting;
        int64_t next_ms = INT64_MAX;
        for (auto& run : runs_) {
            if (run->phase == Phase::Connecting) {
                watched.push_back({run->socket.get(), POLLOUT, 0});
                connecting.push_back(run.get());
            }
            if (run->phase != Phase::Done) {
                next_ms = std::min(next_ms, NextDeadline(*run));
            }
        }
        // Poll waits only until the nearest deadline, clamped to at least 0 ms. If it is 2500 ms
        // ahead, poll waits up to 2500 ms. On a timeout, Advance then acts on the deadline.
        const int64_t left = next_ms == INT64_MAX ? -1 : std::max<int64_t>(0, next_ms - NowMs());
        const int timeout_ms = static_cast<int>(std::min<int64_t>(left, INT_MAX));
        if (poll(watched.data(), watched.size(), timeout_ms) <= 0) {
            return;
        }
        if (watched[0].revents != 0) {
            // Drained so a pending wake does not make every later poll return at once.
            wake_.Drain();
        }
        for (size_t index = 0; index < connecting.size(); ++index) {
            // A failed connect also reports here, through POLLERR or POLLHUP; Connected tells the
            // two cases apart through SO_ERROR.
            if (watched[index + 1].revents != 0) {
                Connected(*connecting[index]);
            }
        }
    }

    // Returns the earliest of three times: the run's time limit, the end of its power grace, and
    // the moment its screen could become complete through quiet alone.
    int64_t NextDeadline(const HostRun& run) const {
        int64_t next = run.deadline_ms;
        if (run.grace_until_ms) {
            next = std::min(next, *run.grace_until_ms);
        }
        if (run.screen) {
            if (const std::optional<int64_t> quiet = run.screen->QuietDeadline()) {
                next = std::min(next, *quiet);
            }
        }
        return next;
    }

    void Connected(HostRun& run) {
        int error = 0;
        socklen_t size = sizeof error;
        getsockopt(run.socket.get(), SOL_SOCKET, SO_ERROR, &error, &size);
        if (error != 0) {
            // The socket is closed first, and Fail then marks the run Done because no connection
            // exists.
            run.socket.Reset();
            return FailToConnect(run, platform::WinsockErrorCode(error));
        }
        Launch(run);
    }

    // Connecting runs only check their deadline. Running and Stopping runs first answer a key
    // request, then take ready, then finish on ended, so a connection that has ended is finished
    // before its screen is saved. Only Running runs go on to the screen, grace and deadline
    // checks.
    void Advance(HostRun& run) {
        const int64_t now = NowMs();
        if (run.phase == Phase::Connecting && now >= run.deadline_ms) {
            run.socket.Reset();
            return Fail(run, FormatCtlText(CtlText::ConnectTimedOut, {run.result.target.name}),
                        MainMessageKind::Error);
        }
        if (run.phase != Phase::Running && run.phase != Phase::Stopping) {
            return;
        }
        // exchange clears each flag, so each raise is handled once. ended is only read, because
        // Finish moves the run to Done.
        if (run.need_key.exchange(false)) {
            AnswerKey(run);
        }
        if (run.ready.exchange(false)) {
            Ready(run);
        }
        if (run.ended) {
            return Finish(run);
        }
        if (run.phase != Phase::Running) {
            return;
        }
        if (run.screen && run.screen->Complete(now)) {
            return SaveScreen(run);
        }
        // The Host did not close the link within kPowerGraceMs, so the console stops the
        // connection itself.
        if (run.grace_until_ms && now >= *run.grace_until_ms) {
            return Stop(run);
        }
        if (now >= run.deadline_ms) {
            // Ready stores facts, so a timeout after the Host's welcome is reported as a screen
            // timeout and one before it as a connect timeout.
            const bool welcomed = run.result.facts.has_value();
            Fail(run,
                 FormatCtlText(welcomed ? CtlText::ScreenTimedOut : CtlText::ConnectTimedOut,
                               {run.result.target.name}),
                 MainMessageKind::Error);
        }
    }

    void AnswerKey(HostRun& run) {
        while (key_wait_list_.TakeNextWaiting()) {
            // Each run answers its own connection's request below.
        }
        // The request is taken from this run's own connection, so each Host answers only its own
        // challenge.
        std::shared_ptr<KeyRequest> request = run.connection->PendingKeyRequest();
        if (!request) {
            return;
        }
        const std::string& name = run.result.target.name;
        if (settings_.key_text.empty()) {
            // Fail requests the stop before the request is refused.
            Fail(run, FormatCtlText(CtlText::NoKeyGiven, {name}), MainMessageKind::Error);
            return request->Refuse();
        }
        if (key_string_.empty()) {
            // The text of --key-file is turned into a key string once and reused for every Host
            // that asks.
            key_string_ = crypto_lib::RSAKeyStringFromText(settings_.key_text, false);
        }
        const std::optional<protocol::ChallengeBytes> bytes =
            OpenChallenge(request->ChallengePayload(), key_string_);
        // Both a challenge that cannot be opened and an answer the request rejects are reported as
        // a wrong key.
        if (!bytes || !request->Answer(KeyAnswer(*bytes, key_string_))) {
            Fail(run, FormatCtlText(CtlText::WrongKeyGiven, {name}), MainMessageKind::Error);
            request->Refuse();
        }
    }

    void Ready(HostRun& run) {
        run.result.facts = run.connection->Facts();
        const std::string& name = run.result.target.name;
        switch (settings_.command) {
            case CtlCommand::Screenshot: {
                // The screen is attached before StartScreen, so the first band already has a sink.
                // SetColorDepth follows StartScreen.
                run.screen = std::make_shared<CtlScreen>(*run.connection, settings_.depth_code,
                                                         [this] { Wake(); });
                run.connection->AttachScreen(run.screen);
                run.connection->SendCommand(protocol::kTypeStartScreen);
                if (settings_.depth_code) {
                    std::vector<uint8_t> depth = {*settings_.depth_code};
                    run.connection->Send(protocol::kTypeSetColorDepth, depth, true);
                }
                return;
            }
            case CtlCommand::Power:
                run.connection->SendCommand(settings_.power->message_type);
                Succeed(run,
                        FormatCtlText(CtlText::CommandSent,
                                      {AdminTextOf(settings_.power->confirmation_word), name}));
                run.grace_until_ms = NowMs() + kPowerGraceMs;  // the Host may close first
                return;
            default:
                // Any command that is neither screenshot nor power only needs the welcome, so the
                // run succeeds and stops at once.
                Succeed(run, FormatAdminText(AdminText::HostConnected, {name}));
                return Stop(run);
        }
    }

    void SaveScreen(HostRun& run) {
        // With a folder, the name comes from ScreenshotFileName: output "shots" and Host "lab/3"
        // give "shots/lab_3.png".
        const std::string path = settings_.output_is_folder
                                     ? (std::filesystem::path(settings_.output) /
                                        ScreenshotFileName(run.result.target.name))
                                           .string()
                                     : settings_.output;
        int width = 0;
        int height = 0;
        if (const int error = run.screen->Write(path, width, height); error != 0) {
            Fail(run,
                 FormatCtlText(CtlText::ScreenNotWritten,
                               {run.result.target.name, path, std::strerror(error)}),
                 MainMessageKind::Error);
        } else {
            run.result.file = path;
            run.result.width = width;
            run.result.height = height;
            Succeed(run, FormatCtlText(CtlText::ScreenWritten,
                                       {run.result.target.name, path, std::to_string(width),
                                        std::to_string(height)}));
        }
        // StopScreen is sent whether or not the write succeeded, before the connection is stopped.
        run.connection->SendCommand(protocol::kTypeStopScreen);
        Stop(run);
    }

    // Records the outcome only; the phase is left for the caller to change.
    void Succeed(HostRun& run, std::string text) {
        if (!run.outcome_set) {
            run.outcome_set = true;
            run.result.succeeded = true;
            run.result.text = std::move(text);
            run.result.kind = MainMessageKind::Success;
        }
    }

    void Fail(HostRun& run, std::string text, MainMessageKind kind) {
        if (!run.outcome_set) {
            run.outcome_set = true;
            run.result.text = std::move(text);
            run.result.kind = kind;
        }
        // With a connection, the run waits in Stopping for ended; without one, nothing is left to
        // wait for.
        if (run.connection) {
            Stop(run);
        } else {
            run.phase = Phase::Done;
        }
    }

    void Stop(HostRun& run) {
        // Cleared so NextDeadline no longer wakes the session for a grace that is over.
        run.grace_until_ms.reset();
        run.connection->RequestStop();
        run.phase = Phase::Stopping;
    }

    // The connection has ended: its own closing text unless the Host's work
    // was already judged.
    void Finish(HostRun& run) {
        const ConnectionFacts facts = run.connection->Facts();
        if (!run.outcome_set) {
            run.outcome_set = true;
            run.result.text = facts.EndReason;
            run.result.kind = facts.EndKind;
        }
        // The connection is destroyed before the screen is released.
        run.connection->Destroy();
        run.screen.reset();
        run.phase = Phase::Done;
    }

    const CtlSessionSettings& settings_;
    platform::WakeEvent wake_;
    TimeoutSetting timeouts_;
    KeyWaitList key_wait_list_;
    ConsoleShared shared_;
    OctetString key_string_;  // the private key string of --key-file, made once
    std::vector<std::unique_ptr<HostRun>> runs_;
};

}  // namespace

std::vector<CtlHostResult> RunCtlSession(const std::vector<CtlTarget>& targets,
                                         const CtlSessionSettings& settings,
                                         const WorkingKeyStore& working_key) {
    CtlSession session(settings, working_key);
    return session.Run(targets);
}

// Examples: "lab/3" becomes "lab_3.png", ".hidden" becomes "_.hidden.png", and an empty name
// becomes "_.png".
std::string ScreenshotFileName(const std::string& display_name) {
    std::string name = display_name;
    std::replace(name.begin(), name.end(), '/', '_');
    if (name.empty() || name.front() == '.') {
        name = "_" + name;
    }
    return name + ".png";
}

}  // namespace qvn::admin
