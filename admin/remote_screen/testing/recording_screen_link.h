// Test support: a ScreenLink that keeps what the window sent, in order.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "admin/remote_screen/input_capture.h"
#include "admin/remote_screen/remote_screen_session.h"

namespace qvn::admin::testing {

struct SentMessage {
    uint16_t type = 0;
    std::vector<uint8_t> payload;
};

class RecordingScreenLink : public ScreenLink {
  public:
    void SendInputEvents(std::span<uint8_t> payload) override {
        sent.push_back({5, {payload.begin(), payload.end()}});
    }
    void SendCommand(uint16_t type) override { sent.push_back({type, {}}); }
    void SendColorDepth(uint8_t code) override { sent.push_back({6, {code}}); }

    // The records of every InputEvents sent so far, batch after batch.
    std::vector<std::vector<InputRecord>> InputBatches() const {
        std::vector<std::vector<InputRecord>> batches;
        for (const SentMessage& message : sent) {
            if (message.type == 5) {
                batches.push_back(ReadInputRecords(message.payload));
            }
        }
        return batches;
    }

    std::vector<SentMessage> sent;
};

}  // namespace qvn::admin::testing
