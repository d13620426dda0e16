// What qvnctl reads from its user: the first line of a key file, and a line
// typed on the terminal (without echo for the Master Key).
//
//   std::optional<OctetString> key = ReadFirstLine(path, error);
//   if (StandardInputIsTerminal()) { OctetString master = AskOnTerminal("Master Key: ", false); }
#pragma once

#include <optional>
#include <string_view>

#include "common/crypto_lib/octet_string.h"

namespace qvn::admin {

// The file's first line without its line end; empty with `error` set (an
// errno) when the file cannot be read.
std::optional<OctetString> ReadFirstLine(const char* path, int& error);

bool StandardInputIsTerminal();

// Shows the prompt on standard error and reads one line from standard input;
// with echo off the typed characters are not shown.
OctetString AskOnTerminal(std::string_view prompt, bool echo);

}  // namespace qvn::admin
