// The connection's handling of each framed message: admission and the
// challenge-response on the way in, then the console's commands.
#include <string.h>

#include <algorithm>
#include <array>
#include <numeric>

#include "common/crypto_lib/crypto_lib.h"
#include "common/crypto_lib/rsa_key_string.h"
#include "common/little_endian.h"
#include "host/connection/client_handler.h"
#include "host/connection/connection_list.h"
#include "host/messages/event_log.h"

namespace qvn::host {
namespace {

using protocol::ControlFrame;
using protocol::ProtocolFailure;

constexpr std::array<uint8_t, 6> kProtocolVersion = {'2', '.', '0', 'b', 0, 0};
// The local platform reported in Welcome: the NT family.
constexpr uint8_t kHostPlatform = 2;

// Challenge sum (2 octets) and the 8 challenge bytes.
constexpr size_t kChallengeBlockOctets = 10;
// Room for the enciphered challenge block: one RSA block of any stored key.
constexpr size_t kEncipheredChallengeRoom = 256;
// A Response is deciphered into this many octets at most; a payload that
// could give more is refused before the library sees it.
constexpr size_t kResponseRoom = 200;
// With a key the enciphered digest takes at least this many octets (more
// than 37): a shorter RSA block is refused as a broken link.
constexpr size_t kShortestEncipheredResponse = 38;

struct PowerCommand {
    uint16_t type;
    HostText words;
    uint32_t message;
};
constexpr PowerCommand kPowerCommands[] = {
    {protocol::kTypeSwitchOff, HostText::CommandSwitchOff, WM_HOST_POWEROFF},
    {protocol::kTypeShutDown, HostText::CommandShutDown, WM_HOST_SHUTDOWN},
    {protocol::kTypeRestart, HostText::CommandRestart, WM_HOST_REBOOT},
    {protocol::kTypeLogOff, HostText::CommandLogOff, WM_HOST_LOGOFF},
};

// Whether deciphering `payload_octets` with the key string can only give a
// result that fits kResponseRoom. A key string the library cannot use fails
// in the call itself and is not judged here.
bool DecipheredResponseFits(const OctetString& key_string, size_t payload_octets) {
    const std::optional<crypto_lib::RSAKeyParts> key = crypto_lib::CutKeyString(key_string);
    if (!key) {
        return true;
    }
    const std::optional<int32_t> bound =
        crypto_lib::DecryptOutputBound(crypto_lib::SignificantBits(key->modulus), payload_octets);
    return !bound || size_t(*bound) <= kResponseRoom;
}

// Compares without stopping at the first difference.
bool SameDigest(std::span<const uint8_t> first, std::span<const uint8_t> second) {
    uint8_t difference = 0;
    for (size_t i = 0; i < crypto_lib::kDigestOctets; ++i) {
        difference |= uint8_t(first[i] ^ second[i]);
    }
    return difference == 0;
}

}  // namespace

bool TClientHandler_RX_Thrd::HandleMessage(protocol::ReceivedMessage& message) {
    const std::span<uint8_t> payload(message.payload);
    switch (message.header.type) {
        case protocol::kTypeHello:
            reader_.DecipherPayload(payload);
            return HandleHello(payload);
        case protocol::kTypeResponse:
            reader_.DecipherPayload(payload);
            return HandleResponse(payload);
        case protocol::kTypeStartScreen:
            StartScreen();
            return true;
        case protocol::kTypeStopScreen:
            StopScreen();
            return true;
        case protocol::kTypeInputEvents:
            // Deciphered even without a scanner, so that the receive key
            // stays in step with the console's send key.
            reader_.DecipherPayload(payload);
            InjectInput(payload);
            return true;
        case protocol::kTypeSetColorDepth:
            reader_.DecipherPayload(payload);
            SetColorDepth(payload);
            return true;
        default:
            PassPowerCommand(message.header.type);
            return true;
    }
}

bool TClientHandler_RX_Thrd::HandleHello(std::span<uint8_t> payload) {
    // The header check lets only 8-octet Hellos through.
    ConsolePlatform = LoadLittleEndian<uint16_t>(payload.data() + 6);
    return SendChallenge();
}

void TClientHandler_RX_Thrd::Refuse(ControlFrame frame, ProtocolFailure failure) {
    sender_.SendControlFrame(frame);
    End(FailureText(failure));
}

bool TClientHandler_RX_Thrd::FailAuthentication(HostText reason) {
    sender_.SendControlFrame(ControlFrame::HostAuthFailed);
    end_reason_ = FormatHostText(reason, {peer_address_});
    return false;
}

bool TClientHandler_RX_Thrd::SendChallenge() {
    const TRegistrySettings& settings = environment_.settings;
    std::array<uint8_t, kChallengeBlockOctets> block;
    const uint16_t sum = std::accumulate(challenge_.begin(), challenge_.end(), uint16_t(0));
    block[0] = uint8_t(sum);
    block[1] = uint8_t(sum >> 8);
    std::copy(challenge_.begin(), challenge_.end(), block.begin() + 2);

    std::vector<uint8_t> payload = {uint8_t(settings.SecurityKey_Use ? 1 : 0)};
    if (!settings.SecurityKey_Use) {
        payload.insert(payload.end(), block.begin(), block.end());
    } else if (settings.RSA_PublicKey.empty()) {
        explicit_bzero(block.data(), block.size());
        return FailAuthentication(HostText::AuthentificationSettingsCorrupted);
    } else {
        std::array<uint8_t, kEncipheredChallengeRoom> enciphered;
        const int32_t length =
            crypto_lib::RSAEncryptBuffer(block, enciphered, settings.RSA_PublicKey);
        if (length < 1) {
            explicit_bzero(block.data(), block.size());
            return FailAuthentication(HostText::AuthentificationNoCryptoLibrary);
        }
        payload.insert(payload.end(), enciphered.begin(), enciphered.begin() + length);
        keyed_challenge_sent_ = true;
    }
    explicit_bzero(block.data(), block.size());
    protocol::HeaderBytes header =
        protocol::BuildMessageHeader(protocol::kTypeChallenge, uint32_t(payload.size()));
    sender_.SendParts(header, payload, true, true);
    explicit_bzero(payload.data(), payload.size());
    return true;
}

std::string TClientHandler_RX_Thrd::ResponseRefusedText() const {
    // The protocol's table words a refused Response as it words a broken
    // link after authentication: "link's synchronization error", "d2".
    return FailureText(ProtocolFailure::HeaderCheckFailed,
                       {true, environment_.settings.SecurityKey_Use, 0});
}

bool TClientHandler_RX_Thrd::RefuseResponse() {
    End(ResponseRefusedText());
    return false;
}

bool TClientHandler_RX_Thrd::HandleResponse(std::span<uint8_t> payload) {
    const TRegistrySettings& settings = environment_.settings;
    const bool key_use = settings.SecurityKey_Use;
    if (key_use ? payload.size() < kShortestEncipheredResponse
                : payload.size() != crypto_lib::kDigestOctets) {
        return RefuseResponse();
    }
    if (key_use && !DecipheredResponseFits(settings.RSA_PublicKey, payload.size())) {
        return RefuseResponse();
    }
    std::array<uint8_t, kResponseRoom> received{};
    int32_t received_length = int32_t(payload.size());
    if (key_use) {
        received_length = crypto_lib::RSADecryptBuffer(payload, received, settings.RSA_PublicKey);
    } else {
        std::copy(payload.begin(), payload.end(), received.begin());
    }
    std::array<uint8_t, crypto_lib::kDigestOctets> digest{};
    const int32_t digest_length = crypto_lib::MD5OfBuffer(challenge_, digest);
    const auto wipe = [&] {
        explicit_bzero(received.data(), received.size());
        explicit_bzero(digest.data(), digest.size());
    };
    if (received_length < 1 || digest_length < 1) {
        wipe();
        return FailAuthentication(HostText::AuthentificationNoCryptoLibrary);
    }
    if (size_t(received_length) != crypto_lib::kDigestOctets) {
        wipe();
        return RefuseResponse();
    }
    const bool matches = SameDigest(received, digest);
    wipe();
    if (!matches) {
        CountFailedAuthentication();
        // The console closes on this notice; the connection stays open and
        // unauthenticated until it does.
        sender_.SendControlFrame(ControlFrame::CloseNotice);
        return true;
    }
    if (environment_.lockout != nullptr) {
        environment_.lockout->RecordSuccess(peer_address_);
    }
    authenticated_ = true;
    WriteLogLine(FormatHostText(HostText::ConnectionAccepted, {peer_address_}));
    SendWelcome();
    sender_.SetSendKey(challenge_);
    reader_.SetReceiveKey(challenge_);
    explicit_bzero(challenge_.data(), challenge_.size());
    return true;
}

void TClientHandler_RX_Thrd::SendWelcome() {
    std::vector<uint8_t> payload(kProtocolVersion.begin(), kProtocolVersion.end());
    payload.push_back(kHostPlatform);
    payload.push_back(environment_.RunningAsService ? 1 : 0);
    payload.push_back(uint8_t(environment_.settings.Security_Level));
    protocol::HeaderBytes header =
        protocol::BuildMessageHeader(protocol::kTypeWelcome, uint32_t(payload.size()));
    sender_.SendParts(header, payload, true, true);
}

void TClientHandler_RX_Thrd::StartScreen() {
    if (!scanner_) {
        scanner_ = environment_.devices.StartScanner(
            ConsolePlatform, [this](const protocol::ScreenUpdateGeometry& geometry,
                                    std::span<const uint8_t> payload) {
                return SendScreenUpdate(geometry, payload);
            });
        screen_active_ = scanner_ != nullptr;
    }
    LogScreenViewing(HostText::ScreenStarted);
}

void TClientHandler_RX_Thrd::StopScreen() {
    scanner_.reset();
    screen_active_ = false;
    if (input_) {
        input_->ReleaseHeldInput();
    }
    LogScreenViewing(HostText::ScreenTerminated);
}

void TClientHandler_RX_Thrd::LogScreenViewing(HostText started_or_terminated) const {
    WriteLogLine(FormatHostText(HostText::ScreenViewing,
                                {peer_address_, HostTextOf(started_or_terminated)}));
}

bool TClientHandler_RX_Thrd::SendScreenUpdate(const protocol::ScreenUpdateGeometry& geometry,
                                              std::span<const uint8_t> payload) {
    protocol::HeaderBytes header{};
    protocol::BuildScreenUpdateHeader(geometry, uint32_t(payload.size()), header);
    // The sender enciphers in place, so the band goes out from a copy.
    std::vector<uint8_t> band(payload.begin(), payload.end());
    const bool encipher = environment_.settings.Security_Level == 1;
    return sender_.SendParts(header, band, true, encipher).succeeded;
}

void TClientHandler_RX_Thrd::InjectInput(std::span<uint8_t> payload) {
    if (!scanner_) {
        return;
    }
    // The injector opens with the first input that finds the display and
    // keeps its connection, and what the console holds pressed, until the end.
    if (!input_) {
        input_ = environment_.devices.OpenInput();
    }
    if (input_) {
        input_->InjectRecords(payload);
    }
}

void TClientHandler_RX_Thrd::SetColorDepth(std::span<uint8_t> payload) {
    if (scanner_ && !payload.empty()) {
        scanner_->SetColorDepth(payload[0]);
    }
}

void TClientHandler_RX_Thrd::PassPowerCommand(uint16_t type) {
    const auto* command =
        std::find_if(std::begin(kPowerCommands), std::end(kPowerCommands),
                     [type](const PowerCommand& row) { return row.type == type; });
    if (command == std::end(kPowerCommands)) {
        return;
    }
    WriteLogLine(
        FormatHostText(HostText::CommandSent, {peer_address_, HostTextOf(command->words)}));
    environment_.post_to_handler_window({command->message, 0, 0});
}

}  // namespace qvn::host
