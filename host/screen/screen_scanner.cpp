#include "host/screen/screen_scanner.h"

#include "host/screen/depth_choice.h"

namespace qvn::screen {

TScreenScan_Thrd::TScreenScan_Thrd(ScreenSourceFactory open_source, uint16_t console_platform,
                                   ScreenUpdateSink send, ScreenSourceReturn return_source)
    : open_source_(std::move(open_source)),
      return_source_(std::move(return_source)),
      console_platform_(console_platform),
      send_(std::move(send)) {}

TScreenScan_Thrd::~TScreenScan_Thrd() {
    RequestStop();
    Join();
}

void TScreenScan_Thrd::Start() {
    if (thread_.joinable()) {
        return;
    }
    thread_ = std::thread([this] { Run(); });
}

void TScreenScan_Thrd::RequestStop() {
    {
        std::lock_guard<std::mutex> lock(pause_guard_);
        stop_requested_ = true;
    }
    pause_wake_.notify_all();
    request_wake_.Raise();
}

void TScreenScan_Thrd::Join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void TScreenScan_Thrd::SetColorDepth(uint8_t depth_code) {
    requested_depth_ = RequestedDepthFromCode(depth_code);
    // A console that asks for the choice asks for a new measurement, not for
    // the timings that its source keeps.
    if (requested_depth_ == 0) {
        measure_again_ = true;
    }
    restart_requested_ = true;
    request_wake_.Raise();
}

// Capture runs follow each other, one second apart, until a stop or a failed
// send. A screen that cannot be opened is tried again after the same pause.
void TScreenScan_Thrd::Run() {
    while (!stop_requested_) {
        restart_requested_ = false;
        std::unique_ptr<ScreenSource> source = open_source_();
        const PassOutcome outcome = source ? RunCapture(*source) : PassOutcome::Restart;
        if (source && return_source_) {
            return_source_(std::move(source));
        }
        source.reset();
        if (outcome == PassOutcome::SendFailed) {
            ended_ = true;
            return;
        }
        if (!PauseBeforeRestart()) {
            return;
        }
    }
}

PassOutcome TScreenScan_Thrd::RunCapture(ScreenSource& source) {
    const std::optional<ScreenFormat> format = source.Format();
    if (!format) {
        return PassOutcome::Restart;
    }
    int depth = requested_depth_;
    if (depth == 0) {
        if (measure_again_.exchange(false)) {
            source.run_memory.depth_timings.reset();
        }
        depth = ChooseDepth(source, *format, console_platform_);
    }
    CaptureRun run(source, *format, depth, compressor_, send_,
                   ScanControl{&stop_requested_, &restart_requested_, &request_wake_});
    PassOutcome outcome = PassOutcome::Completed;
    while (outcome == PassOutcome::Completed && !stop_requested_) {
        outcome = run.RunPass();
    }
    return outcome;
}

bool TScreenScan_Thrd::PauseBeforeRestart() {
    std::unique_lock<std::mutex> lock(pause_guard_);
    return !pause_wake_.wait_for(lock, kRestartPause, [this] { return stop_requested_.load(); });
}

}  // namespace qvn::screen
