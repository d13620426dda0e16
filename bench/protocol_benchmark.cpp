// Costs of the wire protocol: one header built, enciphered, recognised,
// deciphered and checked; a 1 MiB payload sent and received over TCP
// loopback; and a small request answered at once, with the header and payload
// written by one sendmsg or by two writes (Nagle's algorithm against delayed
// acknowledgements).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <semaphore>
#include <thread>
#include <vector>

#include "common/protocol/connection_wait.h"
#include "common/protocol/header_check.h"
#include "common/protocol/message_reader.h"
#include "common/protocol/message_sender.h"

namespace qvn::protocol {
namespace {

// A connected TCP pair on the loopback interface with default options.
struct LoopbackPair {
    // The listener binds with a zeroed address, so its port is 0 and the kernel picks a free one.
    // getsockname then writes that port back into `address`, and connect aims at it. Ok() checks
    // only the two descriptors that socket and accept return.
    LoopbackPair() {
        const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(listener, 1);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        console = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        connect(console, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        host = accept(listener, nullptr, nullptr);
        // The accepted connection outlives the listener, and only one pair is ever wanted.
        close(listener);
    }
    ~LoopbackPair() {
        close(host);
        close(console);
    }
    bool Ok() const { return host >= 0 && console >= 0; }

    int host = -1;
    int console = -1;
};

// Waits for and reads one whole unit, as a connection thread does.
ReadEvent ReceiveUnit(int socket_fd, MessageReader& reader, const StopSignal& stop) {
    // A read can leave a unit Pending when only part of it has arrived, so the loop waits again.
    // It returns on any other status.
    for (;;) {
        // A raised stop or any other non-readable result ends the wait with a default-constructed
        // event.
        if (WaitForReadable(socket_fd, stop, std::nullopt, 0) != WaitResult::Readable) {
            return {};
        }
        ReadEvent event = reader.ReceiveFrom(socket_fd, true);
        if (event.status != ReadStatus::Pending) {
            return event;
        }
    }
}

void BM_HeaderBuildEncipherCheck(benchmark::State& state) {
    // Both states start from the same initial key, and each iteration passes the same 24 header
    // bytes through each, so decryption mirrors encryption.
    crypto_lib::LinkCipherState send_key = crypto_lib::kInitialLinkKey;
    crypto_lib::LinkCipherState receive_key = crypto_lib::kInitialLinkKey;
    HeaderBytes header;
    for (auto _ : state) {
        BuildMessageHeader(kTypeInputEvents, 60, header);
        crypto_lib::EncryptStream64(header.data(), header.data(), 24, send_key);
        // Control frames are recognised on the still-enciphered bytes, before DecryptStream64
        // runs.
        benchmark::DoNotOptimize(RecogniseControlFrame(ProtocolRole::Host, header));
        crypto_lib::DecryptStream64(header.data(), header.data(), 24, receive_key);
        auto broken = CheckHeader(ProtocolRole::Host, ParseMessageHeader(header), true);
        benchmark::DoNotOptimize(broken);
    }
}
BENCHMARK(BM_HeaderBuildEncipherCheck);

// Arg: 1 enciphers the payload (security level 2), 0 sends it clear.
void BM_MiBPayloadOverLoopback(benchmark::State& state) {
    const bool encipher = state.range(0) != 0;
    constexpr size_t kPayloadSize = 1 << 20;
    LoopbackPair pair;
    if (!pair.Ok()) {
        state.SkipWithError("no loopback connection");
        return;
    }
    // Data flows from the host end to the console end only.
    MessageSender sender(pair.host);
    MessageReader reader(ProtocolRole::Console);
    StopSignal stop;
    // The semaphore starts at zero, so the scanner thread sends one message for each release. Each
    // iteration therefore receives exactly the message it asked for.
    std::counting_semaphore<> send_next(0);
    std::atomic<bool> finished = false;
    std::thread scanner([&] {
        std::vector<uint8_t> payload(kPayloadSize, 0x5A);
        for (;;) {
            send_next.acquire();
            // This is checked after acquire, so the final release below wakes the thread to leave
            // instead of to send.
            if (finished) {
                return;
            }
            HeaderBytes header = BuildMessageHeader(kTypeScreenUpdate, kPayloadSize);
            sender.SendParts(header, payload, true, encipher);
        }
    });
    for (auto _ : state) {
        send_next.release();
        ReadEvent event = ReceiveUnit(pair.console, reader, stop);
        // A stopped wait or a read error ends the run rather than counting a lost message.
        if (event.status != ReadStatus::MessageReceived) {
            state.SkipWithError("message lost");
            break;
        }
        if (encipher) {
            // Deciphering happens on the timed thread, so its cost is part of the measurement.
            reader.DecipherPayload(event.message.payload);
        }
        benchmark::DoNotOptimize(event.message.payload.data());
    }
    // Setting `finished` before the release lets the woken thread see it. Joining before scope
    // exit keeps `sender` and `pair` alive while the thread can still use them.
    finished = true;
    send_next.release();
    scanner.join();
    // For example, 1000 iterations report 1000 × 1048576 = 1048576000 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayloadSize));
}
// The work spans two threads, so wall-clock time is measured rather than the main thread's CPU
// time.
BENCHMARK(BM_MiBPayloadOverLoopback)->Arg(0)->Arg(1)->UseRealTime();

// Arg: 1 writes header and payload with one sendmsg, 0 with two plain writes.
void BM_SmallRequestRoundTrip(benchmark::State& state) {
    const bool one_sendmsg = state.range(0) != 0;
    LoopbackPair pair;
    if (!pair.Ok()) {
        state.SkipWithError("no loopback connection");
        return;
    }
    StopSignal stop;
    // Each received message gets one Pong. The loop ends when ReceiveUnit stops yielding messages,
    // which happens after the stop is raised below.
    std::thread host([&] {
        MessageReader reader(ProtocolRole::Host);
        MessageSender sender(pair.host);
        while (ReceiveUnit(pair.host, reader, stop).status == ReadStatus::MessageReceived) {
            sender.SendControlFrame(ControlFrame::Pong);
        }
    });
    MessageSender sender(pair.console);
    MessageReader reader(ProtocolRole::Console);
    // The two-write path enciphers the header here, with a key state carried from one iteration to
    // the next.
    crypto_lib::LinkCipherState two_writes_key = crypto_lib::kInitialLinkKey;
    std::vector<uint8_t> input_events(6, 1);
    for (auto _ : state) {
        HeaderBytes header = BuildMessageHeader(kTypeInputEvents, 6);
        if (one_sendmsg) {
            sender.SendParts(header, input_events, true, false);
        } else {
            crypto_lib::EncryptStream64(header.data(), header.data(), 24, two_writes_key);
            // The socket keeps default options, so Nagle may hold back the second small write
            // until the first is acknowledged, while the peer delays that acknowledgement.
            send(pair.console, header.data(), header.size(), MSG_NOSIGNAL);
            send(pair.console, input_events.data(), input_events.size(), MSG_NOSIGNAL);
        }
        // The reply expected is the host's Pong, read as a control frame.
        if (ReceiveUnit(pair.console, reader, stop).status != ReadStatus::ControlFrameReceived) {
            state.SkipWithError("no answer");
            break;
        }
    }
    // Raising the stop ends the host thread's wait. The join must come before `pair` closes its
    // descriptors.
    stop.Raise();
    host.join();
}
BENCHMARK(BM_SmallRequestRoundTrip)->Arg(1)->Arg(0)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace qvn::protocol
