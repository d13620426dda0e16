// The Qt application of a Host process that has an X display named in
// $DISPLAY. Its one connection to the display is also the test of the display:
// no separate probe, so a display that goes away (an Xvfb resetting as its
// last client leaves) cannot end the process between a probe and Qt's own
// connection. When the connection fails Qt falls back to its offscreen
// platform and the Host runs as without a display.
//
//   auto application = MakeDisplayApplication(argc, argv);
//   if (OnDisplay()) { /* pop-up boxes, tray */ }
#pragma once

#include <QApplication>

#include <memory>

namespace qvn::host {

// True when $DISPLAY names a display; whether it answers is Qt's to find out.
bool DisplayNamed();

// A QApplication on the display, or on the offscreen platform when the
// display cannot be reached.
std::unique_ptr<QApplication> MakeDisplayApplication(int& argc, char* argv[]);

// True when the running QApplication is connected to the X display.
bool OnDisplay();

}  // namespace qvn::host
