// The Host's pop-ups on a display: each ShowHostMessage starts a detached
// process of this program that shows the message box, so that the box
// outlives the Host and a failed start ends the process at once.
//
//   if (IsPopupRequest(argc, argv)) { return ShowPopupBox(argv); }  // first in main
//   InstallPopupBoxes();  // once the Host knows it is on a display
#pragma once

namespace qvn::host {

// Sets the pop-up hook of host/messages to start the pop-up processes.
void InstallPopupBoxes();

// The arguments the pop-up process is started with.
bool IsPopupRequest(int argc, char* argv[]);

// Shows the box on the display and waits until it is closed; the exit code
// of the pop-up process (1 when it could not show the box).
int ShowPopupBox(char* argv[]);

}  // namespace qvn::host
