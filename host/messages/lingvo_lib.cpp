/*
 * Holds the Host's fixed English texts in one table indexed by HostText and serves them by
 * identifier. A compile-time check makes sure each row sits at the index of its identifier and
 * that the table ends with SnapshotConnected. HostTextOf can therefore read the row directly,
 * without searching. Texts with %s or %d slots are templates that FormatHostText hands to
 * FormatText with the values. The other texts are pieces that callers join: caption parts,
 * snapshot words, socket step names and pop-up lines.
 */
#include "host/messages/lingvo_lib.h"

#include <utility>

namespace qvn::host {
namespace {

// Rows must stay in the enum's order, so a new identifier needs its row at the same position or
// the static_assert below fails. The caption rows begin with ": ", so that CaptionProgram followed
// by CaptionError reads "QVN-Host: ERROR". The four socket step rows double as the details
// FatalErrorCause matches exactly. ServiceInstalled holds a CR LF that becomes a space in the
// standard error line of a pop-up.
constexpr std::pair<HostText, std::string_view> kHostTexts[] = {
    {HostText::StartedAsServiceWinNT, "QVN-Host was started as service WinNT"},
    {HostText::StartedAsServiceWin9x, "QVN-Host was started as service Win9x"},
    {HostText::StartedAsApplication, "QVN-Host was started as simple application"},
    {HostText::RestartedByUser, "QVN-Host was restarted by user after the change of settings"},
    {HostText::ClosedBySystem, "QVN-Host was closed by system"},
    {HostText::ServiceStoppedByUser, "QVN-Host service was stopped by user"},
    {HostText::ComputerSwitchedOff, "The computer was switched off or shutdown or restarted"},
    {HostText::ComputerLoggedOff, "The computer was logged off"},
    {HostText::SettingsCorrupted, "Some settings in the registry are corrupted and will be reset"},
    {HostText::SettingsLineSkipped, "A damaged line of the settings was skipped (line %s: %s)"},
    {HostText::FatalErrorPrefix, "Fatal error: "},

    {HostText::TriedToConnect, "The remote host %s has tried to connect with this host"},
    {HostText::RejectedTooManyFailures,
     "Connection with %s was rejected by localhost (too many failed authentications, blocked "
     "for %d s)"},
    {HostText::ConnectionAccepted, "Connection of the remote host %s was accepted"},
    {HostText::AuthentificationNoCryptoLibrary,
     "Authentification of the %s has failed (qvn_crypto.dll is not found or it is incorrect)"},
    {HostText::AuthentificationSettingsCorrupted,
     "Authentification of the %s has failed (Settings are corrupted. You must set new security "
     "key)"},
    {HostText::ScreenViewing, "The remote host %s has %s the viewing/control of this screen"},
    {HostText::ScreenStarted, "started"},
    {HostText::ScreenTerminated, "terminated"},
    {HostText::CommandSent, "The remote host %s has send command %s"},
    {HostText::CommandSwitchOff, "to switch off this computer"},
    {HostText::CommandLogOff, "to logoff this computer"},
    {HostText::CommandRestart, "to restart this computer"},
    {HostText::CommandShutDown, "to shutdown this computer"},

    {HostText::UnableToExecute,
     "Sorry, but this program (QVN-Host) is unable to execute at the moment"},
    {HostText::CauseLabel, "Cause:"},
    {HostText::ContactManufacturer,
     "Contact the manufacturer of the software to get more information"},
    {HostText::UnableToInstallService, "Unable to install service"},
    {HostText::UnableToUninstallService, "Unable to uninstall service"},
    {HostText::ServiceInstalled,
     "Service is installed successfully and will be automatically\r\n"
     "running every time after the restart of computer"},
    {HostText::ServiceUninstalled, "Service is uninstalled successfully"},
    {HostText::CantWriteRegistry, "Can't write data to the registry. Error code: %d"},
    {HostText::FileNotFound, "File not found: "},
    {HostText::DllFunctionMissing,
     "Unable to execute function from DLL (possible DLL version too old):"},
    {HostText::CaptionProgram, "QVN-Host"},
    {HostText::CaptionError, ": ERROR"},
    {HostText::CaptionInformation, ": Information"},

    {HostText::ProgramInitializationError, "Program initialization error"},
    {HostText::CreateObjectsError, " (CreateObjectsError:"},
    {HostText::CreateWindowError, " (CreateWindowError:"},
    {HostText::CreateServerThreadError, " (CreatServerThreadError:"},
    {HostText::SettingsUnreadable, "settings cannot be read: %s (%s)"},
    {HostText::RuntimeFolderRefused, "the runtime folder %s (owner %s) cannot be used (%s)"},
    {HostText::InstanceLockOfAnotherUser, "the instance lock %s is held by another user (%s)"},
    {HostText::UnableToStartService, "Unable to start service. Error code:"},
    {HostText::WSAStartupError, "WSAStartupError"},
    {HostText::CreateServerSocketError, "CreateServerSocketError"},
    {HostText::BindServerSocketError, "BindServerSocketError"},
    {HostText::ListenServerSocketError, "ListenServerSocketError"},

    {HostText::TrayCurrentConnections, "Current Connections"},
    {HostText::TrayAbout, "About QVN-Host"},
    {HostText::TrayTipPrefix, "QVN-Host - "},
    {HostText::SnapshotInformationFrom, "Information from "},
    {HostText::SnapshotNoConnections, "No connections"},
    {HostText::SnapshotScreenActive, "Screen view/control"},
    {HostText::SnapshotConnected, "Connected"},
};

// The table is indexed by the identifier: each row must sit at its own place.
constexpr bool TableFollowsIdentifiers() {
    // Runs at compile time over every row and returns false at the first row out of place.
    for (size_t row = 0; row < std::size(kHostTexts); ++row) {
        // The identifier's underlying value is the row it must occupy, so StartedAsServiceWinNT
        // must be row 0.
        if (static_cast<size_t>(kHostTexts[row].first) != row) {
            return false;
        }
    }
    // With every row in place, the count must still equal SnapshotConnected plus one, so the table
    // ends exactly at that identifier.
    return std::size(kHostTexts) == static_cast<size_t>(HostText::SnapshotConnected) + 1;
}
// A mismatch stops the build instead of letting HostTextOf return the text of another identifier.
static_assert(TableFollowsIdentifiers(), "kHostTexts must list every HostText in enum order");

}  // namespace

std::string_view HostTextOf(HostText text) {
    // Direct indexing with no search; the static_assert guarantees the row matches for every
    // identifier up to SnapshotConnected.
    return kHostTexts[static_cast<size_t>(text)].second;
}

std::string FormatHostText(HostText text, std::initializer_list<std::string_view> values) {
    return FormatText(HostTextOf(text), values);
}

}  // namespace qvn::host
