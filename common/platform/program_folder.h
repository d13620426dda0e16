// The folder of the running executable: the programs find the crypto
// library, the configuration tool and the help file there.
//
//   std::string library = qvn::platform::ProgramFolder() + "/libqvn_crypto.so";
#pragma once

#include <string>

namespace qvn::platform {

// Folder of /proc/self/exe without a trailing "/"; "." when it cannot be read.
std::string ProgramFolder();

// Full path of the running executable; empty when it cannot be read.
std::string ProgramPath();

}  // namespace qvn::platform
