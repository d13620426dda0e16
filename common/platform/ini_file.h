// INI files (link target qvn_platform): one value read or written at a time,
// sections and keys compared ignoring ASCII case. A write re-reads the file
// under a lock, changes the one value and replaces the file atomically, so two
// writers keep each other's values.
//
//   bool service = ReadIniBool(folder + "/qvn-host.ini", "Settings", "RunAsService", true);
//   int error = WriteIniBool(folder + "/qvn-host.ini", "Settings", "RunAsService", false);
#pragma once

#include <string>
#include <string_view>

namespace qvn::platform {

// The value's text; `fallback` when the file, section or key is missing.
std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view fallback);

// A decimal (or 0x hexadecimal) integer; `fallback` when missing or not a number.
long ReadIniInteger(const std::string& path, std::string_view section, std::string_view key,
                    long fallback);

// "1"/"0" (also "true"/"false", "yes"/"no", "on"/"off"); `fallback` otherwise.
bool ReadIniBool(const std::string& path, std::string_view section, std::string_view key,
                 bool fallback);

// Each returns 0 or the errno of the failure. A new file is created with mode 0600.
int WriteIniString(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view value);
int WriteIniInteger(const std::string& path, std::string_view section, std::string_view key,
                    long value);
// Written as "1" or "0".
int WriteIniBool(const std::string& path, std::string_view section, std::string_view key,
                 bool value);

}  // namespace qvn::platform
