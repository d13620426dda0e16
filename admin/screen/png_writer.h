// A frame buffer saved as a PNG file (8-bit RGB), for screenshots.
//
//   if (int error = WritePng(frame, "/tmp/lab-3.png"); error != 0) { /* strerror(error) */ }
#pragma once

#include <string>

#include "admin/screen/frame_buffer.h"

namespace qvn::admin {

// Writes "<path>.tmp" and renames it over path, so a reader never sees half
// a picture. 0, or an errno (EINVAL for an empty frame, EIO when the PNG
// library fails).
int WritePng(const FrameBuffer& frame, const std::string& path);

}  // namespace qvn::admin
