// For tests: a scanner sink that inflates every band it receives and paints
// it into a picture of the whole screen, as a console does.
//
//   qvn::screen::BandRecorder recorder;
//   TScreenScan_Thrd scanner(factory, 2, recorder.Sink());  // ... recorder.WaitForBands(16)
#pragma once

#include <stdint.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "host/screen/capture_run.h"
#include "host/screen/tile_grid.h"

namespace qvn::screen {

struct ReceivedBand {
    ScreenUpdateGeometry geometry;
    std::vector<uint8_t> rows;  // inflated, bottom row first
};

// The colour a console shows for a wire pixel of the depth, from 0xRRGGBB:
// 16 bits keep the top 5 bits of each channel (widened as the console does),
// 8 bits the RGB332 table's colour.
uint32_t ColourAfterWire(uint32_t rgb, int depth);
std::vector<uint32_t> ColoursAfterWire(std::vector<uint32_t> pixels, int depth);

class BandRecorder {
  public:
    // Records every band; send_result is what the sink answers.
    ScreenUpdateSink Sink(bool send_result = true);

    // Inflates one band's payload and keeps it; a payload that does not
    // inflate to exactly the geometry's rows paints nothing.
    void Record(const ScreenUpdateGeometry& geometry, const uint8_t* payload, size_t size);

    // Waits until at least count bands have arrived in all; false on timeout.
    bool WaitForBands(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10));

    std::vector<ReceivedBand> Bands() const;
    size_t BandCount() const;

    // The screen as painted by every band so far, 0xRRGGBB row by row from
    // the top (black where nothing was painted); the size of the last band's
    // screen.
    std::vector<uint32_t> Picture() const;

    // True while every pixel of every band beyond the screen's edges is 0.
    bool BeyondEdgesBlack() const;

  private:
    // Guards everything below; the sink runs on the scanner's thread.
    mutable std::mutex guard_;
    std::condition_variable arrived_;
    std::vector<ReceivedBand> bands_;
};

}  // namespace qvn::screen
