/*
 * Maps each AdminText identifier to its fixed English text by using the identifier's value as the
 * row index. A compile-time check keeps that index valid, and formatting and socket error words
 * are delegated to shared helpers.
 */
#include "admin/messages/lingvo_lib.h"

#include <iterator>
#include <utility>

#include "common/platform/socket_error_words.h"
#include "common/text_format.h"

namespace qvn::admin {
namespace {

using enum AdminText;

// Rows are written in the enum's order because lookup is by position. Texts with "%s" or "%d"
// expect that many values, in that order, from FormatAdminText.
constexpr std::pair<AdminText, std::string_view> kAdminTexts[] = {
    {ConnectionsCount, "Connections:%d"},
    {RemoteHostColumn, "Remote Host"},
    {ConnectionStateColumn, "Connection state"},
    {HostInfoColumn, "Host Info"},
    {AddNewHostRow, "ADD NEW HOST"},
    {StateDisconnected, "Disconnected"},
    {StateConnectionWait, "Connection Wait"},
    {StateDisconnectionWait, "Disconnection Wait"},
    {StateConnected, "Connected"},
    {HostVersionAndPlatform, "QVN-Host %s. Platform %s"},
    {ApplicationStarted, "Application was started"},
    {ApplicationClosed, "Application was closed"},
    {ButtonConnect, "Connect"},
    {ButtonDisconnect, "Disconnect"},
    {ButtonViewOnly, "View Only"},
    {ButtonFullControl, "Full Control"},
    {ButtonOverview, "Overview"},
    {UnableToExecute, "Sorry, but this program (QVN-Admin) is unable to execute at the moment"},
    {CauseLabel, "Cause: "},
    {ContactManufacturer, "Contact the manufacturer of the software to get more information"},
    {AnotherInstanceRunning, "Another instance of QVN-Admin is already running"},
    {PowerSwitchOff, "SWITCH OFF"},
    {PowerLogOff, "LOGOFF"},
    {PowerRestart, "RESTART"},
    {PowerShutDown, "SHUTDOWN"},
    {PowerConfirmation, "Are you sure that you want to %s the selected remote computers?"},
    {UnableToConnect, "Unable to connect to \"%s\" (%s). error:s%d"},
    {ConnectionAlreadyExists, "Connection with \"%s\" already exists as \"%s\""},
    {ConnectionAlreadyWaiting, "Connection with \"%s\" is already waiting as \"%s\""},
    {HostConnected, "Host \"%s\" was successfully connected"},
    {HostDisconnectedByUser, "Host \"%s\" was disconnected by user"},
    {AuthentificationFailedOnHost,
     "Authentification on the \"%s\" has failled (qvn_crypto.dll is not found or it is "
     "incorrect)"},
    {AuthentificationFailed,
     "Authentification has failed. File qvn_crypto.dll is not found or incorrect"},
    {WrongMasterKey, "Wrong Master Key"},
    {WrongSecurityKey, "Wrong Security Key"},
    {EnterSecurityKeyFor, "Enter Security Key for connection to \"%s\""},
    {ConfirmedKeyMismatch, "Confirmed Key does not match original"},
    {MasterKeyTooShort, "The length of a Master Key must be at least %d symbols"},
    {SecurityKeyOfHost, "Security Key of the remote Host:"},
    {EnterMasterKeyOrCancel, "Enter a Master Key or click Cancel for login without it:"},
    {CryptoLibraryMissing,
     "File qvn_crypto.dll is not found or it is incorrect. Operation is impossible"},
    {LoginCaption, "Quorvane Control - Login"},
    {SecurityPropertiesCaption, "Security properties"},
    {EnterNewMasterKey, "Enter new Master Key:"},
    {CancelLosesSavedKeys, "If you click Cancel, you will not be able to use saved Sec.Keys"},
    {SecurityKeyProtects, "Security Key protects a remote Host from unauthorized access"},
    {ControlMode, "Control mode"},
    {ViewMode, "View mode"},
    {WindowMode, "Window mode"},
    {FullScreenMode, "Full-screen mode"},
    {ImageStretching, "Image Stretching"},
    {MenuClose, " Close                            Alt+F4"},
    {SendKeystroke, "Send Keystroke"},
    {SendCommand, "Send Command"},
    {ColorDepth, "Color Depth"},
    {TaskManager, "Task Manager"},
    {StartMenu, "Start Menu"},
    {SwitchOffRemote, "Switch off the remote computer"},
    {RestartRemote, "Restart the remote computer"},
    {ShutdownRemote, "Shutdown the remote computer"},
    {LogoffRemote, "Logoff the remote computer"},
    {UnableToSave, "Unable to save data to file:"},
    {MustEnterField, "You must enter the %s of the Remote Host"},
    {DisplayNameField, "Display Name"},
    {AddressField, "IP Address or DNS name"},
    {DeleteHostsConfirmation,
     "Are you sure that you want to delete %d Host(s) from the Address Book?"},
    {AddNewHostCaption, " Add new Host"},
    {PropertiesCaption, "Properties"},
    {BadPortNumber, "Bad port number"},
    {SettingsFileDamaged,
     "The settings file \"%s\" is damaged (%s): default values are used in place of what "
     "could not be read"},
    {AddressBookDamaged,
     "The address book \"%s\" is damaged (%s): only the Hosts that could be read are listed"},
    {DamageUnreadable, "it cannot be read: %s"},
    {DamageSkippedLines, "lines not read: %s"},
    {DamageUnusableValues, "values not used: %s"},
    {DamagedFileCopied, "A copy of the damaged file was kept as \"%s\""},
    {DamagedFileMoved, "The damaged file was moved to \"%s\""},
    {DamagedFileNotKept,
     "The damaged file could not be kept as \"%s\" (%s): the next change will replace it"},
};

// The table is indexed by the identifier: each row must sit at its own place.
constexpr bool RowsInIdentifierOrder() {
    // Fails as soon as any row's identifier differs from its position, for example a new
    // enumerator added to the enum but placed elsewhere in the table.
    for (size_t index = 0; index < std::size(kAdminTexts); ++index) {
        if (static_cast<size_t>(kAdminTexts[index].first) != index) {
            return false;
        }
    }
    // Row count must equal the last enumerator plus one, so no identifier at the end is left
    // without a text.
    return std::size(kAdminTexts) == static_cast<size_t>(AdminText::DamagedFileNotKept) + 1;
}
// A table out of step with the enum stops the build instead of giving wrong texts at run time.
static_assert(RowsInIdentifierOrder(), "kAdminTexts must list every AdminText in enum order");

}  // namespace

std::string_view AdminTextOf(AdminText text) {
    // The identifier's value is the row index, which the static_assert above guarantees for every
    // enumerator.
    return kAdminTexts[static_cast<size_t>(text)].second;
}

std::string FormatAdminText(AdminText text, std::initializer_list<std::string_view> values) {
    // Values fill the placeholders strictly in order, so the caller lists them as they appear in
    // the text.
    return FormatText(AdminTextOf(text), values);
}

std::string_view WinsockErrorText(int code) {
    // The words come from the platform table, so this catalogue holds no socket error texts of its
    // own.
    return platform::SocketErrorWords(code);
}

}  // namespace qvn::admin
