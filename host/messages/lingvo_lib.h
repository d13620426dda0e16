// The Host's text catalogue: every log line, pop-up text, fatal cause, tray
// and snapshot text, looked up by its identifier; placeholders are filled in
// order without a printf format string.
//
//   std::string line = qvn::host::FormatHostText(qvn::host::HostText::ConnectionAccepted,
//                                                {peer_address});
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "common/text_format.h"

namespace qvn::host {

enum class HostText {
    // Log lines of the Host process.
    StartedAsServiceWinNT,
    StartedAsServiceWin9x,
    StartedAsApplication,
    RestartedByUser,
    ClosedBySystem,
    ServiceStoppedByUser,
    ComputerSwitchedOff,
    ComputerLoggedOff,
    SettingsCorrupted,
    SettingsLineSkipped,
    FatalErrorPrefix,
    // Log lines of connections, with their fill-in words. The reasons a
    // connection ends by the protocol's rules are worded in the protocol's
    // own table (common/protocol/failure_texts.h).
    TriedToConnect,
    RejectedTooManyFailures,
    ConnectionAccepted,
    AuthentificationNoCryptoLibrary,
    AuthentificationSettingsCorrupted,
    ScreenViewing,
    ScreenStarted,
    ScreenTerminated,
    CommandSent,
    CommandSwitchOff,
    CommandLogOff,
    CommandRestart,
    CommandShutDown,
    // Pop-up texts and captions.
    UnableToExecute,
    CauseLabel,
    ContactManufacturer,
    UnableToInstallService,
    UnableToUninstallService,
    ServiceInstalled,
    ServiceUninstalled,
    CantWriteRegistry,
    FileNotFound,
    DllFunctionMissing,
    CaptionProgram,
    CaptionError,
    CaptionInformation,
    // Fatal causes given to ReportFatalError.
    ProgramInitializationError,
    CreateObjectsError,
    CreateWindowError,
    CreateServerThreadError,
    SettingsUnreadable,
    RuntimeFolderRefused,
    InstanceLockOfAnotherUser,
    UnableToStartService,
    WSAStartupError,
    CreateServerSocketError,
    BindServerSocketError,
    ListenServerSocketError,
    // Tray and connections snapshot.
    TrayCurrentConnections,
    TrayAbout,
    TrayTipPrefix,
    SnapshotInformationFrom,
    SnapshotNoConnections,
    SnapshotScreenActive,
    SnapshotConnected,
};

// The fixed text, placeholders included.
std::string_view HostTextOf(HostText text);

// FormatText fills placeholders in order (common/text_format.h).
using qvn::FormatText;

// FormatText of a catalogue text.
std::string FormatHostText(HostText text, std::initializer_list<std::string_view> values);

}  // namespace qvn::host
