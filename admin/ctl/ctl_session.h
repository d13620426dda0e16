// One qvnctl run over many Hosts at once: connects to all of them without
// waiting for one another, authenticates with the stored sealed keys (or a
// key given on the command line), does the command's work (status, a
// screenshot, a power command), disconnects cleanly, and reports one result
// per Host in the order given. Each Host has its own time limit.
//
//   std::vector<CtlHostResult> results = RunCtlSession(targets, settings, working_key);
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "admin/connection/client_handler.h"
#include "admin/ctl/ctl_options.h"
#include "admin/ctl/ctl_targets.h"

namespace qvn::admin {

struct CtlSessionSettings {
    CtlCommand command = CtlCommand::Status;
    const PowerCommand* power = nullptr;
    std::optional<uint8_t> depth_code;  // SetColorDepth after StartScreen
    // Screenshot: the file of the one Host, or the folder of several.
    std::string output;
    bool output_is_folder = false;
    std::chrono::milliseconds timeout{kDefaultTimeoutSeconds * 1000};
    OctetString key_text;  // --key-file; empty for none
};

struct CtlHostResult {
    CtlTarget target;
    bool succeeded = false;
    std::string text;  // the message-list text, or qvnctl's own
    protocol::MainMessageKind kind = protocol::MainMessageKind::Error;
    std::optional<ConnectionFacts> facts;  // once the Host welcomed the console
    std::string file;                      // screenshot
    int width = 0;
    int height = 0;
};

std::vector<CtlHostResult> RunCtlSession(const std::vector<CtlTarget>& targets,
                                         const CtlSessionSettings& settings,
                                         const WorkingKeyStore& working_key);

// The file name a Host's screenshot gets in a folder: "<name>.png", with "/"
// and a leading "." made harmless.
std::string ScreenshotFileName(const std::string& display_name);

}  // namespace qvn::admin
