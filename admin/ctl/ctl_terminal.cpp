/*
 * Reads what qvnctl needs from its user. Both readers return one line with a trailing carriage
 * return removed. AskOnTerminal turns terminal echo off around the read only when asked to and
 * when standard input has terminal attributes.
 */
#include "admin/ctl/ctl_terminal.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iostream>
#include <string>

namespace qvn::admin {
namespace {

// getline removes only '\n', so the '\r' of a CRLF line end is removed here.
void DropLineEnd(OctetString& line) {
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
}

}  // namespace

std::optional<OctetString> ReadFirstLine(const char* path, int& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // If the stream fails without setting errno, ENOENT is reported instead, so the caller
        // always gets a non-zero code.
        error = errno != 0 ? errno : ENOENT;
        return std::nullopt;
    }
    OctetString line;
    // An empty file yields an empty line, not nullopt.
    std::getline(file, line);
    DropLineEnd(line);
    return line;
}

bool StandardInputIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

OctetString AskOnTerminal(std::string_view prompt, bool echo) {
    std::cerr << prompt << std::flush;
    termios saved{};
    // If tcgetattr fails, for example when input is piped, the line is read without changing any
    // terminal settings.
    const bool quiet = !echo && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (quiet) {
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards typed input that has not been read yet.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    OctetString line;
    std::getline(std::cin, line);
    if (quiet) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The user's Enter was not echoed, so the line is ended here.
        std::cerr << '\n';
    }
    DropLineEnd(line);
    return line;
}

}  // namespace qvn::admin
