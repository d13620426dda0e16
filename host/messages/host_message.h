// Pop-ups of the Host. The text always goes to standard error (the journal
// under systemd); the program shell sets a hook that shows it in a window.
//
//   qvn::host::SetHostMessageHook([](const qvn::host::HostMessage& message) { ... });
//   qvn::host::ShowHostMessage("File not found: x", qvn::host::MessageIcon::Error);
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qvn::host {

enum class MessageIcon : uint32_t {
    Error = 16,
    Information = 64,
};

struct HostMessage {
    std::string Caption;
    std::string Text;
    MessageIcon Icon;
};

// Receives each pop-up; it must return at once (the shell queues the message
// to its event loop), since callers go on without waiting for the user.
using HostMessageHook = std::function<void(const HostMessage& message)>;

// Replaces the hook; an empty hook leaves standard error alone.
void SetHostMessageHook(HostMessageHook hook);

// "QVN-Host: ERROR" or "QVN-Host: Information".
std::string HostMessageCaption(MessageIcon icon);

// Writes "<caption>: <text>" as one line to standard error (CR LF inside the
// text become spaces), then hands the message to the hook when one is set.
void ShowHostMessage(std::string_view text, MessageIcon icon);

}  // namespace qvn::host
