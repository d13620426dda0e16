// Scaling a remote screen down (or up) to a thumbnail: each thumbnail pixel
// is the average of the frame pixels behind it, so thin lines and text fade
// rather than vanish. Used for the overview's tiles and its contact sheet.
//
//   FrameBuffer sheet;
//   sheet.Resize(800, 600);
//   DrawScaled(frame, sheet, {10, 10, 320, 240});
#pragma once

#include "admin/messages/work_area.h"
#include "admin/screen/frame_buffer.h"

namespace qvn::admin {

// Draws the whole source into the target's rectangle (cut to the target).
void DrawScaled(const FrameBuffer& source, FrameBuffer& target, const WindowRect& at);

}  // namespace qvn::admin
