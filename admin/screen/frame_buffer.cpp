/*
 * Resize sets the size and refills all width * height pixels white.
 */
#include "admin/screen/frame_buffer.h"

namespace qvn::admin {

void FrameBuffer::Resize(int width, int height) {
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), kWhitePixel);
}

}  // namespace qvn::admin
