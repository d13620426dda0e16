// Keeps one opened screen source between capture runs and between consoles:
// a run then starts from a connection to the screen, capture memory and
// depth timings that are already there instead of opening the display
// afresh. On a virtual machine the page faults of fresh capture memory alone
// take milliseconds of the first frame. WarmUp opens the first source ahead
// of the first console. A source whose screen was lost is closed, not kept.
//
//   auto pool = std::make_shared<qvn::screen::ScreenSourcePool>(
//       qvn::screen::X11ScreenSourceFactory());
//   pool->WarmUp();
//   qvn::screen::TScreenScan_Thrd scanner([pool] { return pool->Take(); }, platform, send,
//       [pool](std::unique_ptr<qvn::screen::ScreenSource> source) {
//           pool->Return(std::move(source)); });
#pragma once

#include <memory>
#include <mutex>
#include <thread>

#include "host/screen/screen_scanner.h"
#include "host/screen/screen_source.h"

namespace qvn::screen {

// A source from the factory with its depths timed and the memory of its
// capture runs made and touched, the screen having written one whole tile
// into the capture memory; empty when the screen cannot be opened.
std::unique_ptr<ScreenSource> OpenWarmSource(const ScreenSourceFactory& open_source);

class ScreenSourcePool {
  public:
    explicit ScreenSourcePool(ScreenSourceFactory open_source);
    // Waits for the warm-up.
    ~ScreenSourcePool();

    ScreenSourcePool(const ScreenSourcePool&) = delete;
    ScreenSourcePool& operator=(const ScreenSourcePool&) = delete;

    // Keeps a warm source opened on a thread of the pool's own. Once per
    // pool; a screen that cannot be opened leaves the pool empty.
    void WarmUp();

    // The kept source while its screen is still there, else a new one (empty
    // when the screen cannot be opened).
    std::unique_ptr<ScreenSource> Take();

    // Keeps the source when none is kept and its screen is still there.
    void Return(std::unique_ptr<ScreenSource> source);

  private:
    ScreenSourceFactory open_source_;
    std::mutex guard_;  // kept_
    std::unique_ptr<ScreenSource> kept_;
    std::thread warm_up_;
};

}  // namespace qvn::screen
