// The Admin Module's text catalogue: every text the Admin program and qvnctl
// build their messages from, looked up by identifier, and the words for
// socket error numbers. The closing texts of a connection that the protocol's
// rules decide are worded once, in the protocol's own table
// (common/protocol/failure_texts.h); this catalogue holds the rest.
//
//   std::string entry = qvn::admin::FormatAdminText(AdminText::HostConnected, {"lab-3"});
//   std::string_view why = qvn::admin::WinsockErrorText(10061);
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace qvn::admin {

enum class AdminText {
    // Main window and host grid.
    ConnectionsCount,
    RemoteHostColumn,
    ConnectionStateColumn,
    HostInfoColumn,
    AddNewHostRow,
    StateDisconnected,
    StateConnectionWait,
    StateDisconnectionWait,
    StateConnected,
    HostVersionAndPlatform,
    ApplicationStarted,
    ApplicationClosed,
    ButtonConnect,
    ButtonDisconnect,
    ButtonViewOnly,
    ButtonFullControl,
    ButtonOverview,
    // Start-up errors.
    UnableToExecute,
    CauseLabel,
    ContactManufacturer,
    AnotherInstanceRunning,
    // Power commands: the words fill PowerConfirmation.
    PowerSwitchOff,
    PowerLogOff,
    PowerRestart,
    PowerShutDown,
    PowerConfirmation,
    // Connection messages of the main window.
    UnableToConnect,
    ConnectionAlreadyExists,
    ConnectionAlreadyWaiting,
    HostConnected,
    HostDisconnectedByUser,
    // The one closing text of a connection that is not a protocol failure.
    AuthentificationFailedOnHost,
    // Keys and their dialogs.
    AuthentificationFailed,
    WrongMasterKey,
    WrongSecurityKey,
    EnterSecurityKeyFor,
    ConfirmedKeyMismatch,
    MasterKeyTooShort,
    SecurityKeyOfHost,
    EnterMasterKeyOrCancel,
    CryptoLibraryMissing,
    LoginCaption,
    SecurityPropertiesCaption,
    EnterNewMasterKey,
    CancelLosesSavedKeys,
    SecurityKeyProtects,
    // Remote screen window.
    ControlMode,
    ViewMode,
    WindowMode,
    FullScreenMode,
    ImageStretching,
    MenuClose,
    SendKeystroke,
    SendCommand,
    ColorDepth,
    TaskManager,
    StartMenu,
    SwitchOffRemote,
    RestartRemote,
    ShutdownRemote,
    LogoffRemote,
    // Address book dialogs and saving.
    UnableToSave,
    MustEnterField,
    DisplayNameField,
    AddressField,
    DeleteHostsConfirmation,
    AddNewHostCaption,
    PropertiesCaption,
    BadPortNumber,
    // Settings file or address book damaged when read at start-up.
    SettingsFileDamaged,
    AddressBookDamaged,
    DamageUnreadable,
    DamageSkippedLines,
    DamageUnusableValues,
    DamagedFileCopied,
    DamagedFileMoved,
    DamagedFileNotKept,
};

// The fixed text, placeholders included.
std::string_view AdminTextOf(AdminText text);

// The text with its "%s" and "%d" filled in order (common/text_format.h).
std::string FormatAdminText(AdminText text, std::initializer_list<std::string_view> values);

// The words for a Winsock error number; "some reason" for a number without.
std::string_view WinsockErrorText(int code);

}  // namespace qvn::admin
