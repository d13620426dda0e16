/*
 * Holds the tool's texts in one constant table of identifier and text pairs, and answers every
 * lookup from it. ConfigTextOf scans the table for the identifier asked for. FormatConfigText
 * passes the text it finds, placeholders and all, to host::FormatText together with the caller's
 * values. Lookup matches by identifier, not by position, so the table's order need not follow the
 * enum's. An identifier with no entry gives an empty text, and the catalogue test looks for
 * exactly that.
 */
#include "hostconfig/core/config_texts.h"

#include <utility>

#include "host/messages/lingvo_lib.h"

namespace qvn::hostconfig {
namespace {

// Each identifier should appear once, because lookup stops at the first match and a later
// duplicate would never be seen. Texts with "%d" are meant for FormatConfigText: KeyStrengthWeak
// carries two, so a caller passes the length first and the count of character kinds second, e.g.
// {"9", "2"} gives "Weak: length 9, 2 of 4 kinds of characters ...". Adjacent string literals join
// at compile time into one text, and embedded "\n" keeps a multi-line text such as WizardMemo in a
// single entry. The user test finds windows by exact title, such as "QVN-Host - IP Filter" and
// "QVN-Host " with its trailing space, so editing a caption changes what those searches find.
constexpr std::pair<ConfigText, std::string_view> kConfigTexts[] = {
    {ConfigText::WrongPassword, "Wrong password. Please try again"},
    {ConfigText::CantSaveRegistry,
     "Can't save data to registry. Check that you have enough rights"},
    {ConfigText::AccessDenied, "Access denied. You have no privileges of the administrator"},
    {ConfigText::BadIPAddress, "The IP address is bad"},
    {ConfigText::SettingsCorrupted,
     "Some settings in the registry are corrupted and will be reset"},
    {ConfigText::PasswordMismatch, "Confirmed password does not match original"},
    {ConfigText::KeyMismatch, "Confirmed security key does not match original"},
    {ConfigText::KeyTooShort, "The length of the security key must be at least 1 symbol"},
    {ConfigText::PasswordTooShort, "The length of the password must be at least 1 symbol"},
    {ConfigText::NewKeyPrompt, "New Security Key (recommended at least 8 symbols)"},
    {ConfigText::NewPasswordPrompt, "New password for modifying settings"},
    {ConfigText::ChangingKey, "Changing of the Security Key"},
    {ConfigText::ChangingPassword, "Changing of the Password"},
    {ConfigText::NoCryptoLibrary, "Can't find QVN_CRYPTO.DLL. Operation is impossible"},
    {ConfigText::UnknownCryptoVersion, "Critical error: unknown version of QVN_CRYPTO.DLL"},
    {ConfigText::UnanticipatedError, "Unanticipated error. Code %d"},
    {ConfigText::FolderMissing, "Specified folder does not exist"},
    {ConfigText::LogfileMissing, "Logfile in specified folder is not found"},
    {ConfigText::IOError, "I/O error has occurred with code %d"},
    {ConfigText::LogfileCleared, "Logfile was successfully cleared"},
    {ConfigText::EnterSettingsPassword, "Enter the password to change the settings"},
    {ConfigText::EnterIPAddress, "Enter the IP address or subnet"},
    {ConfigText::FileNotFound, "File is not found:"},
    {ConfigText::ConfigurationIncomplete,
     "Configuration is not complete. If you quit now, the program will not be configured"},
    {ConfigText::PortOutOfRange, "The port number must be from 1 to 65535"},
    {ConfigText::FolderNotWritable, "Logfile can't be written in specified folder"},
    {ConfigText::FolderNameHasControlCharacters,
     "Specified folder name contains control characters"},
    {ConfigText::KeyStrengthWeak,
     "Weak: length %d, %d of 4 kinds of characters. A key under 12 characters can be guessed "
     "offline "
     "in minutes"},
    {ConfigText::KeyStrengthFair,
     "Fair: length %d, %d of 4 kinds of characters. A longer key resists offline guessing better"},
    {ConfigText::KeyStrengthStrong, "Strong: length %d, %d of 4 kinds of characters"},
    {ConfigText::ShortKeyCaption, "Short Security Key"},
    {ConfigText::ShortKeyWarning,
     "A Security Key under 12 characters can be guessed offline in minutes by anyone who "
     "records one connection"},
    {ConfigText::ShortKeyQuestion, "Use this key anyway?"},

    {ConfigText::CaptionError, "ERROR"},
    {ConfigText::ButtonYes, "&Yes"},
    {ConfigText::ButtonNo, "&No"},
    {ConfigText::ButtonOK, "&OK"},
    {ConfigText::ButtonCancel, "&Cancel"},
    {ConfigText::ButtonPlainOK, "OK"},
    {ConfigText::ButtonPlainCancel, "Cancel"},
    {ConfigText::ButtonNext, "&Next >"},
    {ConfigText::DialogCaptionPrefix, "QVN-Host - "},

    {ConfigText::AboutCaption, "About QVN-Host"},
    {ConfigText::AboutProduct, "Quorvane Control 2.0b"},
    {ConfigText::AboutModule, "(Host module)"},
    {ConfigText::AboutCompanyGroup, "Company Info "},
    {ConfigText::AboutCompanyName, "Company name:"},
    {ConfigText::AboutWebSite, "Web site:"},
    {ConfigText::AboutSupport, "Technical support:"},
    {ConfigText::AboutCompanyDetails,
     "Haldrenix\nhttps://www.haldrenix.example\nsupport@haldrenix.example"},
    {ConfigText::AboutNoticeRights, "Copyright (C) Haldrenix. All rights reserved."},
    {ConfigText::AboutNoticeWarranty,
     "This program is distributed WITHOUT ANY WARRANTY of any kind."},
    {ConfigText::ConnectionsCaption, "QVN-Host - Current connections"},

    {ConfigText::SettingsCaption, "Quorvane Control-Host - Settings"},
    {ConfigText::PageSecurity, "Security and Encryption"},
    {ConfigText::PageConnection, "TCP/IP and Connection"},
    {ConfigText::PageMiscellaneous, "Miscellaneous"},
    {ConfigText::ResetSettings, "Reset settings"},
    {ConfigText::GroupNetworkSecurity, " Security of network connections "},
    {ConfigText::UseSecurityKey, "Use Security Key to defend Host from unauthorized remote access"},
    {ConfigText::SecurityKeyNote,
     "NOTE: This key is entered in Admin Module during the connection to the Host"},
    {ConfigText::ChangeKey, "Change key..."},
    {ConfigText::GroupEncryptionLevel, " Level of the data stream encryption "},
    {ConfigText::Level1, "Level 1: encryption of all data streams, except screenshots"},
    {ConfigText::Level2, "Level 2: absolute encryption of all data streams (more slowly)"},
    {ConfigText::GroupSettingsSecurity, " Settings changes security "},
    {ConfigText::UsePassword, "Use password to change settings in this dialog window"},
    {ConfigText::ChangePassword, "Change password..."},
    {ConfigText::AdministratorNote,
     "(For Win NT/2000/XP the privileges of administrator are additionally required)"},
    {ConfigText::GroupConnectionLimit, " Limitation of connections' number "},
    {ConfigText::LimitConnections, "Limit simultaneous connection number "},
    {ConfigText::MaximumConnections, "Maximum number of connections:"},
    {ConfigText::GroupTCPIP, "TCP/IP settings"},
    {ConfigText::PortNumber, "Port number:"},
    {ConfigText::GroupPeerTimeout, " Close connection if the peer does not respond: "},
    {ConfigText::Timeout30, "more then 30 sec (for fast networks: LAN)"},
    {ConfigText::Timeout90, "more then 90 sec (for slow networks: WAN)"},
    {ConfigText::TimeoutNever, "newer close connection (for very slow nets)"},
    {ConfigText::GroupIPFilter, " IP Filter "},
    {ConfigText::UseIPFiltering, "Use IP filtering of connections"},
    {ConfigText::EditIPFilters, "Edit IP-Filters..."},
    {ConfigText::GroupLogging, "Logging "},
    {ConfigText::UseEventLog, "Use Event Log"},
    {ConfigText::NeverClearLog, "Never clear a logfile"},
    {ConfigText::ClearLogAbove, "Clear a logfile if its size exceeds:"},
    {ConfigText::Megabytes, "Mb"},
    {ConfigText::PathToLogfile, "Path to logfile:"},
    {ConfigText::SelectFolder, "..."},
    {ConfigText::ShowLogfile, "Show logfile "},
    {ConfigText::ClearLogfile, "Clear logfile now"},
    {ConfigText::GroupTrayIcon, " Tray Icon "},
    {ConfigText::HideTrayIcon, "Hide tray icon"},
    {ConfigText::DirSelectCaption, "QVN-Host - Path to logfile"},

    {ConfigText::Recommendation, "Recomendation"},
    {ConfigText::RecommendationText, "Use a meaningless combination of characters"},
    {ConfigText::Confirmation, "Confirmation:"},
    {ConfigText::LoginCaption, "QVN-Host "},
    {ConfigText::LoginRequest, "Request"},
    {ConfigText::PasswordLabel, "Password:"},
    {ConfigText::AddressLabel, "Address:"},

    {ConfigText::IPFilterCaption, "QVN-Host - IP Filter"},
    {ConfigText::IPFilterIntroduction,
     "IP Filter allows access only from specified IP addresses and subnets"},
    {ConfigText::IPFilterWildcard,
     "Character * is used for designation of any number in a range 0..255"},
    {ConfigText::IPFilterExample, "(For example:  single IP: 192.168.0.5;  subnet: 192.168.*.*)"},
    {ConfigText::AddFilter, "<< Add ..."},
    {ConfigText::RemoveFilter, "Remove >>"},

    {ConfigText::WizardFirstCaption, "Quorvane Control-Host  - Configuration Wizard"},
    {ConfigText::WizardSecondCaption, "Quorvane Control-Host  -  Configuration Wizard"},
    {ConfigText::WizardHeading, "Configurating"},
    {ConfigText::WizardChooseMode,
     "Please choose how the Host Module will be running on this computer"},
    {ConfigText::WizardAsService, "As system service, which automatically starts with Windows"},
    {ConfigText::WizardAtLogon,
     "As simple application, which automatically starts after the user's logon"},
    {ConfigText::WizardByHand,
     "As simple application, which doesn't start automatically, but can be start manually"},
    {ConfigText::WizardInfo, "INFO:"},
    {ConfigText::WizardInfoLine1,
     "Only in system service mode program support all its features. You will be"},
    {ConfigText::WizardInfoLine2,
     "able to remotely logon and logoff user, to send Ctrl+Alt+Del keystroke etc. "},
    {ConfigText::WizardNote, "NOTE:"},
    {ConfigText::WizardNoteServiceLine1,
     "For install Host Module as system service under Windows NT/2000/XP"},
    {ConfigText::WizardNoteServiceLine2, "you must have administrator privileges"},
    {ConfigText::WizardSetKey,
     "Click Next to set new Security Key and  configurate all other settings"},
    {ConfigText::WizardMemo,
     "   It is strongly recommended to set the Security Key for Quorvane Control - Host.\n"
     "\n"
     "  This Key is used to defend Host from unauthorized remote access.\n"
     "  Security Key is entered in Administrator Module during the connection to this Host.\n"
     "\n"
     "  Quorvane Control uses 320-bit RSA authentification protocol and 64-bit encryption \n"
     "  algorithm of all data streams. It makes the program usage absolutely safe.\n"},
    {ConfigText::WizardNoteSettingsLine1,
     "For change of Quorvane Control Host's settings under Windows NT/2000/XP "},
    {ConfigText::WizardNoteSettingsLine2, "you must have administrator privileges"},
    {ConfigText::ExitWizardCaption, "Exit Configuration Wizard"},
    {ConfigText::ExitWizardQuestion, "Exit Configuration Wizard ?"},
};

}  // namespace

// The views point into string literals that last for the whole run, so a returned view stays valid
// after the call and can be kept or passed on without copying. The result is the raw text, and any
// "%d" in it stays as written, so texts that take values go through FormatConfigText instead.
std::string_view ConfigTextOf(ConfigText text) {
    // Scans the whole table on each call, and the first pair whose identifier equals the one asked
    // for supplies the text. The cost grows with the table, which is fixed at compile time and
    // small enough for this to stay cheap.
    for (const auto& [identifier, value] : kConfigTexts) {
        // Enum class values compare directly here, so no cast to an integer is involved.
        if (identifier == text) {
            return value;
        }
    }
    // Reached only for an identifier the table lacks, such as an enumerator added to the header
    // without a matching entry. The empty view then shows up as a blank text on screen, and the
    // catalogue test fails for that enumerator.
    return {};
}

// Returns a new string owned by the caller, built from the looked-up text. The test shows IOError
// with {"13"} becoming "I/O error has occurred with code 13", and UnanticipatedError with {"2"}
// becoming "Unanticipated error. Code 2".
std::string FormatConfigText(ConfigText text, std::initializer_list<std::string_view> values) {
    // The values are inserted as the caller gives them, so a caller turns numbers into text first,
    // as the "13" in the test shows.
    return host::FormatText(ConfigTextOf(text), values);
}

}  // namespace qvn::hostconfig
