// The configuration tool's text catalogue (DialogsCommon_Lib): every message,
// caption and control text the tool shows, looked up by its identifier.
//
//   std::string text = qvn::hostconfig::FormatConfigText(ConfigText::IOError, {"13"});
//   QString caption = QString::fromUtf8(ConfigTextOf(ConfigText::SettingsCaption));
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace qvn::hostconfig {

enum class ConfigText {
    // Messages.
    WrongPassword,
    CantSaveRegistry,
    AccessDenied,
    BadIPAddress,
    SettingsCorrupted,
    PasswordMismatch,
    KeyMismatch,
    KeyTooShort,
    PasswordTooShort,
    NewKeyPrompt,
    NewPasswordPrompt,
    ChangingKey,
    ChangingPassword,
    NoCryptoLibrary,
    UnknownCryptoVersion,
    UnanticipatedError,
    FolderMissing,
    LogfileMissing,
    IOError,
    LogfileCleared,
    EnterSettingsPassword,
    EnterIPAddress,
    FileNotFound,
    ConfigurationIncomplete,
    PortOutOfRange,
    FolderNotWritable,
    FolderNameHasControlCharacters,
    // Message box and common buttons.
    CaptionError,
    ButtonYes,
    ButtonNo,
    ButtonOK,
    ButtonCancel,
    ButtonPlainOK,
    ButtonPlainCancel,
    ButtonNext,
    DialogCaptionPrefix,
    // About and Current connections.
    AboutCaption,
    AboutProduct,
    AboutModule,
    AboutCompanyGroup,
    AboutCompanyName,
    AboutWebSite,
    AboutSupport,
    AboutCompanyDetails,
    AboutNoticeRights,
    AboutNoticeWarranty,
    ConnectionsCaption,
    // Settings dialog.
    SettingsCaption,
    PageSecurity,
    PageConnection,
    PageMiscellaneous,
    ResetSettings,
    GroupNetworkSecurity,
    UseSecurityKey,
    SecurityKeyNote,
    ChangeKey,
    GroupEncryptionLevel,
    Level1,
    Level2,
    GroupSettingsSecurity,
    UsePassword,
    ChangePassword,
    AdministratorNote,
    GroupConnectionLimit,
    LimitConnections,
    MaximumConnections,
    GroupTCPIP,
    PortNumber,
    GroupPeerTimeout,
    Timeout30,
    Timeout90,
    TimeoutNever,
    GroupIPFilter,
    UseIPFiltering,
    EditIPFilters,
    GroupLogging,
    UseEventLog,
    NeverClearLog,
    ClearLogAbove,
    Megabytes,
    PathToLogfile,
    SelectFolder,
    ShowLogfile,
    ClearLogfile,
    GroupTrayIcon,
    HideTrayIcon,
    DirSelectCaption,
    // Key and password entry, login and address entry.
    Recommendation,
    RecommendationText,
    Confirmation,
    LoginCaption,
    LoginRequest,
    PasswordLabel,
    AddressLabel,
    // IP filter editor.
    IPFilterCaption,
    IPFilterIntroduction,
    IPFilterWildcard,
    IPFilterExample,
    AddFilter,
    RemoveFilter,
    // Set-up wizard.
    WizardFirstCaption,
    WizardSecondCaption,
    WizardHeading,
    WizardChooseMode,
    WizardAsService,
    WizardAtLogon,
    WizardByHand,
    WizardInfo,
    WizardInfoLine1,
    WizardInfoLine2,
    WizardNote,
    WizardNoteServiceLine1,
    WizardNoteServiceLine2,
    WizardSetKey,
    WizardMemo,
    WizardNoteSettingsLine1,
    WizardNoteSettingsLine2,
    ExitWizardCaption,
    ExitWizardQuestion,
};

// The fixed text, placeholders included.
std::string_view ConfigTextOf(ConfigText text);

// The text with each "%d" or "%s" replaced, in order, by the next value.
std::string FormatConfigText(ConfigText text, std::initializer_list<std::string_view> values);

}  // namespace qvn::hostconfig
