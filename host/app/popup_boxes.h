// The Host's pop-ups on a display: each ShowHostMessage becomes a non-modal
// message box, made on the event loop's thread whatever thread raised it.
//
//   InstallPopupBoxes();   // once a QApplication exists
//   WaitForOpenPopups();   // before a failed start ends the process
#pragma once

namespace qvn::host {

// Sets the pop-up hook of host/messages to show message boxes.
void InstallPopupBoxes();

// Runs the event loop until every pop-up raised so far has been closed, or
// until StopWaitingForPopups; returns at once when none was raised.
void WaitForOpenPopups();

// Ends a WaitForOpenPopups in progress on the event loop's thread (a
// termination signal must not wait for the user); nothing otherwise.
void StopWaitingForPopups();

}  // namespace qvn::host
