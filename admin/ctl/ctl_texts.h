// qvnctl's own texts: its usage, its errors and the words of its lines. The
// connection texts themselves come from the Admin's catalogue and the
// protocol's table, as the Admin Module shows them.
//
//   std::cerr << FormatCtlText(CtlText::UnknownHost, {"lab-9"}) << '\n';
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace qvn::admin {

enum class CtlText {
    Usage,
    UsageHint,
    MissingCommand,
    UnknownCommand,
    UnknownOption,
    OptionNeedsValue,
    BadTimeout,
    BadDepth,
    BadPowerAction,
    NoHosts,
    OutputNeeded,
    UnknownHost,
    BadPort,
    CannotReadFile,
    NoDataFolder,
    MasterKeyPrompt,
    WrongMasterKey,
    CryptoLibraryMissing,
    PowerNeedsYes,
    PowerCancelled,
    ConfirmSuffix,
    NoKeyGiven,
    WrongKeyGiven,
    ConnectTimedOut,
    ScreenTimedOut,
    ScreenNotWritten,
    ScreenWritten,
    CommandSent,
    ConnectedDetails,
    ListLine,
    KeyStored,
    NoKeyStored,
};

std::string_view CtlTextOf(CtlText text);
std::string FormatCtlText(CtlText text, std::initializer_list<std::string_view> values);

}  // namespace qvn::admin
