// The texts of the Admin program's forms: captions, labels and button
// words that belong to one window each. The texts that messages are built
// from live in the program's catalogue (admin/messages/lingvo_lib.h).
#pragma once

namespace qvn::admin::form_text {

// Main window, menus and About box.
inline constexpr char kMainCaption[] = "Quorvane Control 2.0b (Admin Module)";
// The ampersand marks the mnemonic letter in Qt menu and button texts.
inline constexpr char kMenuActions[] = "&Actions";
inline constexpr char kMenuSettings[] = "&Settings";
inline constexpr char kMenuWindow[] = "&Window";
inline constexpr char kMenuHelp[] = "&Help";
inline constexpr char kAboutCaption[] = "About Quorvane Control";
inline constexpr char kAboutTitle[] = "Quorvane Control 2.0b (Administrator Module)";
inline constexpr char kAboutText[] =
    "The best choice for remote administration and network management";
// A bare file name with no directory part.
inline constexpr char kHelpFile[] = "Quorvane Control.html";

// Shared by the dialogs.
inline constexpr char kInformation[] = "Information";
// kOk and kCancel carry mnemonics; kPlainOk and kPlainCancel are the same words without them, and
// the About box uses kPlainOk.
inline constexpr char kOk[] = "&OK";
inline constexpr char kCancel[] = "&Cancel";
inline constexpr char kPlainOk[] = "OK";
inline constexpr char kPlainCancel[] = "Cancel";
// The dialogs test compares box captions with this exact text.
inline constexpr char kErrorCaption[] = "ERROR";
inline constexpr char kConfirmationCaption[] = "Confirmation";

// Add / Properties.
inline constexpr char kHostLocation[] =
    "The remote Host can be located on the Internet or in local network";
inline constexpr char kDisplayNameLabel[] = "Display Name";
inline constexpr char kAddressLabel[] = "IP address or DNS name";
inline constexpr char kUseSecurityKey[] = "Use Security Key";
inline constexpr char kChangeKey[] = "Change key...";
// The trailing space belongs to the text, as in kSaveSecurityKey and the leading and trailing
// spaces of the group titles.
inline constexpr char kUseDefaultPort[] = "Use default port ";

// First run.
inline constexpr char kFirstRunCaption[] = "Quorvane Control-Admin  -  Configuration";
inline constexpr char kReadInformation[] =
    "Please read the following important information  before continuing.";
// Separate lines rather than one string; the spacing inside each line, leading and trailing, is
// kept as written.
inline constexpr const char* kFirstRunLines[] = {
    "       It is recommended to set the Master Key for Quorvane Control - Admin.",
    "Master Key usage guarantees a safe storage of the Security Keys for connection ",
    "to the remote Hosts on your computer  ",
    "(it is used strong encryption with 256-bit key).",
    "If the  Master Key  is not used,  the program will not save the Security Keys and will ",
    "request them each time you connect to the remote Hosts"};
// The mnemonic falls on N; the arrow is part of the button word.
inline constexpr char kNext[] = "&Next >";

// Setting a Master Key.
inline constexpr char kMasterKeySetCaption[] = "Setting a Master Key";
inline constexpr char kMasterKeyUse[] =
    "Master Key is used for encrypting & storing of Security Keys";
// Label of the second key edit of the Master Key dialog, which its test fills after the first.
inline constexpr char kConfirmationLabel[] = "Confirmation:";

// Security Key prompt.
inline constexpr char kConnectingCaption[] = " Connecting to the remote Host";
inline constexpr char kSaveSecurityKey[] = "Save Security Key ";

// Settings.
inline constexpr char kSettingsCaption[] = "Quorvane Control - Settings";
inline constexpr char kSettingsNote[] =
    "You can't change the Master Key if you were logged in the program without it.";
inline constexpr char kSecurityGroup[] = " Security Settings ";
// Text of a check box option in the security group; the button word below is a separate constant
// from kChangeKey, with different capitals.
inline constexpr char kRequestMasterKey[] = "Request a Master Key each time you start the program";
inline constexpr char kChangeMasterKey[] = "Change Key...";
inline constexpr char kCloseGroup[] = " Close connection if the remote Host does not respond: ";
inline constexpr char kClose30[] = "more then 30 sec (for fast networks: LAN)";
inline constexpr char kClose90[] = "more then 90 sec (for slow networks: WAN)";
inline constexpr char kCloseNever[] = "newer close connection (for very slow nets)";

// Overview.
inline constexpr char kOverviewAction[] = "&Overview";
inline constexpr char kOverviewHint[] = "Show the screens of all connected computers";
inline constexpr char kOverviewCaption[] = "Quorvane Control - Overview";
inline constexpr char kOverviewMenu[] = "&Overview";
inline constexpr char kSaveOverviewAs[] = "Save overview as...";
inline constexpr char kCloseOverview[] = "&Close";
inline constexpr char kZoomLabel[] = "Zoom:";
// A bare file name whose .png extension matches the pattern in kPngFilter.
inline constexpr char kOverviewFileName[] = "overview.png";
inline constexpr char kPngFilter[] = "PNG pictures (*.png)";
// %1 and %2 are placeholders in the QString::arg style, filled in order.
inline constexpr char kSaveOverviewFailed[] = "Unable to write the overview to \"%1\" (%2)";

}  // namespace qvn::admin::form_text
