/*
 * Shows Host pop-ups by writing each one as a single line to standard error and passing it to an
 * optional hook set by the program shell. The hook lives in a function-local static with its own
 * mutex. SetHostMessageHook swaps the hook, and ShowHostMessage copies it under that mutex before
 * calling it.
 */
#include "host/messages/host_message.h"

#include <unistd.h>

#include <mutex>
#include <utility>

#include "host/messages/lingvo_lib.h"

namespace qvn::host {
namespace {

// The one guard of the hook.
std::mutex& HostMessageHookLock() {
    static std::mutex lock;
    return lock;
}

HostMessageHook& CurrentHook() {
    static HostMessageHook hook;
    return hook;
}

std::string OneLine(std::string_view text) {
    std::string line;
    // Each CR LF pair becomes one space and both characters are skipped; a lone CR or LF is kept,
    // so "a\r\nb" gives "a b".
    for (size_t position = 0; position < text.size(); ++position) {
        if (text.substr(position, 2) == "\r\n") {
            line.push_back(' ');
            ++position;
        } else {
            line.push_back(text[position]);
        }
    }
    return line;
}

void WriteToStandardError(const std::string& line) {
    // One write per message, so messages of different threads never mix.
    std::string_view rest = line;
    // A partial write resumes from the remainder; the first failing or zero-byte write drops the
    // rest of the message.
    while (!rest.empty()) {
        const ssize_t written = write(STDERR_FILENO, rest.data(), rest.size());
        if (written <= 0) {
            return;
        }
        rest.remove_prefix(static_cast<size_t>(written));
    }
}

}  // namespace

void SetHostMessageHook(HostMessageHook hook) {
    const std::lock_guard<std::mutex> guard(HostMessageHookLock());
    CurrentHook() = std::move(hook);
}

std::string HostMessageCaption(MessageIcon icon) {
    // Any icon other than Error gets the information caption.
    const HostText kind =
        icon == MessageIcon::Error ? HostText::CaptionError : HostText::CaptionInformation;
    return std::string(HostTextOf(HostText::CaptionProgram)) + std::string(HostTextOf(kind));
}

void ShowHostMessage(std::string_view text, MessageIcon icon) {
    HostMessage message{HostMessageCaption(icon), std::string(text), icon};
    WriteToStandardError(message.Caption + ": " + OneLine(text) + "\n");
    // The hook is copied under the lock and called outside it. A hook that sets a new hook or
    // shows another message therefore does not deadlock, and a replacement during the call leaves
    // the running copy intact.
    HostMessageHook hook;
    {
        const std::lock_guard<std::mutex> guard(HostMessageHookLock());
        hook = CurrentHook();
    }
    if (hook) {
        hook(message);
    }
}

}  // namespace qvn::host
