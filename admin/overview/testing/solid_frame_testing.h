// Test support: a frame of one colour.
//
//   FrameBuffer red = SolidFrame(1024, 768, 0xFF0000);
#pragma once

#include <algorithm>
#include <cstdint>

#include "admin/screen/frame_buffer.h"

namespace qvn::admin::testing {

inline FrameBuffer SolidFrame(int width, int height, uint32_t colour) {
    FrameBuffer frame;
    frame.Resize(width, height);
    for (int y = 0; y < height; ++y) {
        std::fill(frame.Row(y), frame.Row(y) + width, colour);
    }
    return frame;
}

}  // namespace qvn::admin::testing
