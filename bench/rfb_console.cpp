/*
 * Implements a minimal RFB console over loopback. Connect opens a TCP socket with Nagle disabled;
 * Handshake then agrees on version 3.8, security None and a shared session, reads the screen size,
 * and sets a 32-bit pixel format with Raw encoding only. ReceiveUpdate reads one server message,
 * hands each Raw rectangle to the painter from one buffer reused across rectangles, and then asks
 * incrementally for the whole screen. Every read goes through ReadExactly, which counts received
 * octets; Skip discards bodies through it. The constructor is private, so objects come only from
 * Connect.
 */
#include "bench/rfb_console.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace qvn::bench {
namespace {

constexpr uint8_t kSecurityNone = 1;
constexpr int32_t kEncodingRaw = 0;
constexpr uint8_t kFramebufferUpdate = 0;
constexpr uint8_t kSetColourMapEntries = 1;
constexpr uint8_t kBell = 2;
constexpr uint8_t kServerCutText = 3;

// Network byte order: {0x07, 0x80} gives 1920.
uint16_t Big16(const uint8_t* octets) {
    return uint16_t((octets[0] << 8) | octets[1]);
}

uint32_t Big32(const uint8_t* octets) {
    // Widening before shifting keeps octets[0] << 24 out of int's sign bit.
    return (uint32_t{octets[0]} << 24) | (uint32_t{octets[1]} << 16) | (uint32_t{octets[2]} << 8) |
           octets[3];
}

void PutBig16(uint8_t* octets, uint16_t value) {
    octets[0] = uint8_t(value >> 8);
    octets[1] = uint8_t(value);
}

}  // namespace

std::unique_ptr<RfbConsole> RfbConsole::Connect(uint16_t port) {
    platform::UniqueDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return nullptr;
    }
    const int on = 1;
    // With Nagle off, the small requests leave at once.
    setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::unique_ptr<RfbConsole> console(new RfbConsole(std::move(socket)));
    // A failed handshake destroys the console, and the caller gets null.
    return console->Handshake() ? std::move(console) : nullptr;
}

bool RfbConsole::Handshake() {
    std::array<uint8_t, 12> version{};
    // Only the prefix of the server's 12-octet version is compared, and the reply is always 3.8.
    if (!ReadExactly(version.data(), version.size()) ||
        memcmp(version.data(), "RFB 003.", 8) != 0 || !WriteAll("RFB 003.008\n", 12)) {
        return false;
    }
    uint8_t count = 0;
    // A count of zero means the server refuses the connection; the reason that follows is not
    // read.
    if (!ReadExactly(&count, 1) || count == 0) {
        return false;
    }
    std::vector<uint8_t> types(count);
    // The connection fails unless the server offers None.
    if (!ReadExactly(types.data(), types.size()) ||
        std::find(types.begin(), types.end(), kSecurityNone) == types.end() ||
        !WriteAll(&kSecurityNone, 1)) {
        return false;
    }
    std::array<uint8_t, 4> result{};
    const uint8_t shared = 1;
    // A SecurityResult of 0 means success. The ClientInit flag 1 asks for a shared session.
    if (!ReadExactly(result.data(), result.size()) || Big32(result.data()) != 0 ||
        !WriteAll(&shared, 1)) {
        return false;
    }
    std::array<uint8_t, 24> init{};
    // ServerInit holds width, height, a 16-octet pixel format and, at offset 20, the name's
    // length; the name itself is skipped.
    if (!ReadExactly(init.data(), init.size()) || !Skip(Big32(init.data() + 20))) {
        return false;
    }
    width_ = Big16(init.data());
    height_ = Big16(init.data() + 2);
    // 32 bits, depth 24, little-endian, true colour, 0xRRGGBB in a word.
    const std::array<uint8_t, 20> pixel_format = {0, 0,   0, 0,   32, 24, 0, 1, 0, 255,
                                                  0, 255, 0, 255, 16, 8,  0, 0, 0, 0};
    // SetEncodings is type 2, a padding octet and a count of 1 in big-endian; the encoding follows
    // in octets 4 to 7.
    std::array<uint8_t, 8> encodings = {2, 0, 0, 1};
    encodings[4] = uint8_t(kEncodingRaw >> 24);
    encodings[7] = uint8_t(kEncodingRaw);
    // SetPixelFormat goes out before SetEncodings, so updates arrive as 4-octet pixels.
    return WriteAll(pixel_format.data(), pixel_format.size()) &&
           WriteAll(encodings.data(), encodings.size());
}

bool RfbConsole::RequestUpdate(bool incremental) {
    // x and y stay zero from the initializer, so the request always covers the whole screen.
    std::array<uint8_t, 10> request = {3, uint8_t(incremental ? 1 : 0)};
    PutBig16(request.data() + 6, uint16_t(width_));
    PutBig16(request.data() + 8, uint16_t(height_));
    return WriteAll(request.data(), request.size());
}

bool RfbConsole::ReceiveUpdate(int64_t limit_ms, const Painter& paint) {
    pollfd watch = {socket_.get(), POLLIN, 0};
    // A timeout (0) or an error (-1) both give false.
    if (poll(&watch, 1, int(limit_ms)) != 1) {
        return false;
    }
    uint8_t type = 0;
    if (!ReadExactly(&type, 1)) {
        return false;
    }
    std::array<uint8_t, 7> header{};
    switch (type) {
        case kFramebufferUpdate:
            break;
        case kSetColourMapEntries:
            // Each colour entry is 6 octets: a count of 256 skips 1536. Messages other than
            // updates return true without painting or making a new request.
            return ReadExactly(header.data(), 5) && Skip(6 * size_t(Big16(header.data() + 3)));
        case kBell:
            return true;
        case kServerCutText:
            return ReadExactly(header.data(), 7) && Skip(Big32(header.data() + 3));
        default:
            return false;
    }
    // A padding octet precedes the 16-bit rectangle count.
    if (!ReadExactly(header.data(), 3)) {
        return false;
    }
    const int rectangles = Big16(header.data() + 1);
    for (int index = 0; index < rectangles; ++index) {
        std::array<uint8_t, 12> rectangle{};
        // Any encoding other than Raw leaves the stream unparseable, so the update fails.
        if (!ReadExactly(rectangle.data(), rectangle.size()) ||
            int32_t(Big32(rectangle.data() + 8)) != kEncodingRaw) {
            return false;
        }
        const ScreenRectangle area = {Big16(rectangle.data()), Big16(rectangle.data() + 2),
                                      Big16(rectangle.data() + 4), Big16(rectangle.data() + 6)};
        // Pixels are 4 octets each, so a 64 × 64 rectangle reads 16384 octets.
        pixels_.resize(size_t(area.width) * area.height);
        if (!ReadExactly(pixels_.data(), pixels_.size() * 4)) {
            return false;
        }
        // On a little-endian machine, the little-endian format set earlier makes each word read as
        // 0xRRGGBB.
        paint(area, pixels_.data());
    }
    // The next request is incremental, so only changes come back.
    return RequestUpdate(true);
}

bool RfbConsole::ReadExactly(void* buffer, size_t size) {
    auto* octets = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        const ssize_t got = recv(socket_.get(), octets, size, 0);
        // 0 means the peer closed the connection; a negative value means an error.
        if (got <= 0) {
            return false;
        }
        octets += got;
        size -= size_t(got);
        // Octets are counted as they arrive, so a read that fails partway still adds what it got.
        bytes_received_ += uint64_t(got);
    }
    return true;
}

bool RfbConsole::WriteAll(const void* buffer, size_t size) {
    const auto* octets = static_cast<const uint8_t*>(buffer);
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
        const ssize_t sent = send(socket_.get(), octets, size, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        octets += sent;
        size -= size_t(sent);
    }
    return true;
}

bool RfbConsole::Skip(size_t size) {
    std::array<uint8_t, 4096> sink{};
    while (size > 0) {
        // For example, skipping 10000 octets reads 4096, 4096 and then 1808.
        const size_t part = std::min(size, sink.size());
        if (!ReadExactly(sink.data(), part)) {
            return false;
        }
        size -= part;
    }
    return true;
}

}  // namespace qvn::bench
