/*
 * Holds qvnctl's own texts in one table indexed by CtlText. A compile-time check keeps every row
 * at the position of its enumerator, so CtlTextOf can index the table directly. FormatCtlText
 * passes a row and its values to FormatText, and the rows carry %s markers for those values.
 */
#include "admin/ctl/ctl_texts.h"

#include <iterator>
#include <utility>

#include "common/text_format.h"

namespace qvn::admin {
namespace {

using enum CtlText;

// Each row's %s markers match the values its callers pass, in order. ScreenWritten takes the name,
// path, width and height as SaveScreen gives them, and CommandSent takes the confirmation word
// before the name. A new CtlText needs a row at its enum position.
constexpr std::pair<CtlText, std::string_view> kCtlTexts[] = {
    {Usage,
     "Usage: qvnctl [OPTIONS] list\n"
     "       qvnctl [OPTIONS] status HOST...\n"
     "       qvnctl [OPTIONS] screenshot HOST... --output PATH [--depth 8|16|32]\n"
     "       qvnctl [OPTIONS] power off|shutdown|restart|logoff HOST...\n"
     "       qvnctl --help | --version\n"
     "\n"
     "Checks, photographs and powers off Quorvane Control Hosts from a shell.\n"
     "HOST is a display name of the address book, or ADDRESS[:PORT] (port 5279).\n"
     "\n"
     "Options:\n"
     "  --all                   every Host of the address book\n"
     "  --data-dir DIR          the folder of qvn-addressBook.ini and qvn-admin.ini\n"
     "                          (else $QVN_DATA_DIR, else the Admin's data folder)\n"
     "  --master-key-file FILE  the Master Key (first line) that opens the stored keys;\n"
     "                          without it the key is asked on a terminal\n"
     "  --key-file FILE         a Security Key (first line) for the Hosts named here\n"
     "  --timeout SECONDS       the time allowed to each Host (default 15)\n"
     "  --json                  one JSON object per Host per line\n"
     "  --output PATH           screenshot: the file (one Host) or the folder (several)\n"
     "  --depth 8|16|32         screenshot: the colour depth asked of each Host\n"
     "  --yes                   power: go ahead without asking\n"
     "\n"
     "Exit status: 0 every Host succeeded, 1 some Host failed, 2 a usage error.\n"},
    {UsageHint, "Try 'qvnctl --help' for more information."},
    {MissingCommand, "qvnctl: a command is needed: list, status, screenshot or power"},
    {UnknownCommand, "qvnctl: unknown command \"%s\""},
    {UnknownOption, "qvnctl: unknown option \"%s\""},
    {OptionNeedsValue, "qvnctl: option \"%s\" needs a value"},
    {BadTimeout, "qvnctl: the timeout must be a whole number of seconds from 1 to 86400"},
    {BadDepth, "qvnctl: the depth must be 8, 16 or 32"},
    {BadPowerAction, "qvnctl: power needs off, shutdown, restart or logoff"},
    {NoHosts, "qvnctl: name at least one Host, or --all"},
    {OutputNeeded, "qvnctl: screenshot needs --output PATH"},
    {UnknownHost, "qvnctl: \"%s\" is neither a name of the address book nor an address"},
    {BadPort, "qvnctl: \"%s\" has no valid port (1 to 65535)"},
    {CannotReadFile, "qvnctl: cannot read %s: %s"},
    {NoDataFolder, "qvnctl: no data folder: %s"},
    {MasterKeyPrompt, "Master Key: "},
    {WrongMasterKey, "qvnctl: Wrong Master Key"},
    {CryptoLibraryMissing,
     "qvnctl: File qvn_crypto.dll is not found or it is incorrect. Operation is impossible"},
    {PowerNeedsYes, "qvnctl: standard input is not a terminal: give --yes to power the Hosts %s"},
    {PowerCancelled, "qvnctl: nothing was sent"},
    {ConfirmSuffix, " [y/N] "},
    {NoKeyGiven,
     "Connection with \"%s\" needs the Host's Security Key: none is stored for it; give it "
     "with --key-file"},
    {WrongKeyGiven, "Connection with \"%s\" was refused: Wrong Security Key"},
    {ConnectTimedOut, "Unable to connect to \"%s\" (connection timed out). error:s10060"},
    {ScreenTimedOut, "The screen of \"%s\" did not arrive within the time allowed"},
    {ScreenNotWritten, "The screen of \"%s\" could not be written to %s: %s"},
    {ScreenWritten, "Screen of \"%s\" written to %s (%s x %s)"},
    {CommandSent, "Command %s was sent to \"%s\""},
    {ConnectedDetails, " (QVN-Host %s, platform %s, service %s, security level %s)"},
    {ListLine, "%s\t%s\t%s\t%s"},
    {KeyStored, "key"},
    {NoKeyStored, "no key"},
};

// If, say, BadDepth and BadTimeout swapped rows, row 6 would hold the wrong enumerator, and the
// build would fail at the static_assert.
constexpr bool RowsInIdentifierOrder() {
    for (size_t index = 0; index < std::size(kCtlTexts); ++index) {
        if (static_cast<size_t>(kCtlTexts[index].first) != index) {
            return false;
        }
    }
    // The length check also fails the build when the table has a row too many or too few for the
    // enumerators up to NoKeyStored.
    return std::size(kCtlTexts) == static_cast<size_t>(NoKeyStored) + 1;
}
static_assert(RowsInIdentifierOrder(), "kCtlTexts must list every CtlText in enum order");

}  // namespace

// There is no range check: an integer cast into CtlText outside the table indexes past its end.
std::string_view CtlTextOf(CtlText text) {
    return kCtlTexts[static_cast<size_t>(text)].second;
}

std::string FormatCtlText(CtlText text, std::initializer_list<std::string_view> values) {
    return FormatText(CtlTextOf(text), values);
}

}  // namespace qvn::admin
