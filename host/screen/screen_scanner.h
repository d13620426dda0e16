// The screen scanner of one connection: a thread that sends the changed
// bands of the screen's 4 x 4 tiles, each as one zlib stream, until it is
// stopped or a send fails. The connection builds each ScreenUpdate header
// from the geometry, enciphers and sends.
//
//   qvn::screen::TScreenScan_Thrd scanner(qvn::screen::X11ScreenSourceFactory(), platform, send);
//   scanner.Start();  // ... scanner.SetColorDepth(1); ... ~TScreenScan_Thrd stops and joins
#pragma once

#include <stdint.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "host/screen/band_compressor.h"
#include "host/screen/capture_run.h"
#include "host/screen/screen_source.h"

namespace qvn::screen {

// Opens the screen for one capture run; empty when it cannot be opened.
using ScreenSourceFactory = std::function<std::unique_ptr<ScreenSource>()>;
// Takes a source back after its capture run, for a later run to use.
using ScreenSourceReturn = std::function<void(std::unique_ptr<ScreenSource>)>;

class TScreenScan_Thrd {
  public:
    static constexpr std::chrono::milliseconds kRestartPause{1000};

    // console_platform: the platform number of the console's Hello. Without
    // return_source a source is closed after its run.
    TScreenScan_Thrd(ScreenSourceFactory open_source, uint16_t console_platform,
                     ScreenUpdateSink send, ScreenSourceReturn return_source = {});
    // Stops the thread and waits for it.
    ~TScreenScan_Thrd();

    TScreenScan_Thrd(const TScreenScan_Thrd&) = delete;
    TScreenScan_Thrd& operator=(const TScreenScan_Thrd&) = delete;

    void Start();
    // Asks the thread to end after the tile it is on; does not wait.
    void RequestStop();
    // Waits until the thread has ended (it must have been asked to, or have
    // ended by itself).
    void Join();

    // A SetColorDepth byte (0 = 8, 1 = 16, 2 = 24, 3 = 32 bits per pixel,
    // any other value: choose by measurement). Ends the capture run; the next
    // one starts after the restart pause at the new depth. Thread-safe.
    void SetColorDepth(uint8_t depth_code);

    // True once the scanner has ended by itself after a failed send.
    bool HasEnded() const { return ended_.load(); }

  private:
    void Run();
    PassOutcome RunCapture(ScreenSource& source);
    // False when a stop was asked for during the pause.
    bool PauseBeforeRestart();

    ScreenSourceFactory open_source_;
    ScreenSourceReturn return_source_;
    uint16_t console_platform_;
    ScreenUpdateSink send_;
    BandCompressor compressor_;

    std::atomic<int> requested_depth_{0};
    std::atomic<bool> restart_requested_{false};
    std::atomic<bool> measure_again_{false};
    std::atomic<bool> stop_requested_{false};
    std::atomic<bool> ended_{false};
    // Raised with every stop or depth request, so that a wait for screen
    // changes ends at once.
    platform::WakeEvent request_wake_;
    // Guards nothing but the wake-up of the restart pause.
    std::mutex pause_guard_;
    std::condition_variable pause_wake_;
    std::thread thread_;
};

}  // namespace qvn::screen
