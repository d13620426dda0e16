// The registry (link target qvn_platform): two hives, each one REGEDIT4 text file, holding keys
// with typed values. Reads see a snapshot taken under a shared lock; each write re-reads the hive
// and replaces it atomically under an exclusive lock, so concurrent writers of different values
// lose nothing.
//
//   auto opened = RegistryKey::OpenForReading(RegistryHive::LocalMachine, kHostKeyPath);
//   if (opened.key) { auto port = opened.key->QueryValue("TCPPortNumber"); }
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/crypto_lib/octet_string.h"

namespace qvn::platform {

enum class RegistryHive { LocalMachine, CurrentUser };

// Value type codes, numbered as the registry numbers them.
enum RegistryValueType : uint32_t {
    REG_SZ = 1,
    REG_BINARY = 3,
    REG_DWORD = 4,
};

// A value's type and its octets: the text of a REG_SZ (no terminator), the
// four little-endian octets of a REG_DWORD, the bytes of a REG_BINARY. Other
// type codes found in a hive file are kept as they are.
struct RegistryValue {
    uint32_t type = REG_SZ;
    OctetString octets;

    static RegistryValue String(std::string_view text);
    static RegistryValue Dword(uint32_t number);
    static RegistryValue Binary(std::string_view bytes);

    // The number of a REG_DWORD of exactly four octets; nothing otherwise.
    std::optional<uint32_t> AsDword() const;
};

// A value lookup: `value` when found, else the errno of the failure
// (ENOENT for a missing value).
struct RegistryQueryResult {
    std::optional<RegistryValue> value;
    int error = 0;
};

// A line that could not be read: its number in the file (from 1), the key
// it stood in (empty below a section line that could not be read either), and
// the text before its "=" (control characters as "?", at most 64 octets),
// never the value itself.
struct DamagedLine {
    std::size_t number = 0;
    std::string path;
    std::string name;
};

struct RegistryOpenResult;

// An open key of one hive. Closing (or destroying) releases nothing but memory:
// no lock is held between calls.
class RegistryKey {
  public:
    // Opens an existing key; fails when the hive file or the key is missing.
    // `path` is the key path below the hive root, e.g.
    // "\Software\Haldrenix\Quorvane Control\QVN-Host" (leading and trailing
    // backslashes are ignored; comparison ignores ASCII case).
    static RegistryOpenResult OpenForReading(RegistryHive hive, std::string_view path);

    // Opens a key for writing, creating the hive folder, file and key when missing.
    static RegistryOpenResult OpenForWriting(RegistryHive hive, std::string_view path);

    RegistryKey(RegistryKey&&) noexcept = default;
    RegistryKey& operator=(RegistryKey&&) noexcept = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey() = default;

    // A value of the key (name compared ignoring ASCII case; "" is the
    // default value). A key opened for reading answers from the snapshot taken
    // when it was opened; a key opened for writing reads the hive anew.
    RegistryQueryResult QueryValue(std::string_view name) const;

    // Writes one value into the hive at once (a value keeps the spelling of
    // its existing name; its type becomes the new one). 0 or an errno; EBADF
    // when the key was opened for reading or is closed, EINVAL for a REG_DWORD
    // that is not four octets.
    int SetValue(std::string_view name, const RegistryValue& value);

    void Close();

    // Lines of the hive file that could not be read and may have belonged to
    // this key; known to a key opened for reading.
    const std::vector<DamagedLine>& DamagedLines() const { return damaged_lines_; }

  private:
    struct NamedValue {
        std::string name;
        RegistryValue value;
    };

    RegistryKey(RegistryHive hive, std::string path, bool writable,
                std::vector<NamedValue> snapshot);

    RegistryHive hive_;
    std::string path_;
    bool writable_ = false;
    bool open_ = true;
    std::vector<NamedValue> snapshot_;
    std::vector<DamagedLine> damaged_lines_;
};

// An open: `key` when it succeeded, else the errno of the failure (ENOENT for
// a missing hive file or key, EACCES, ENOTDIR, ... for a write without right).
struct RegistryOpenResult {
    std::optional<RegistryKey> key;
    int error = 0;
};

// Path of a hive's file: in $QVN_REGISTRY_DIR when set; else
// /etc/quorvane-control/HKEY_LOCAL_MACHINE.reg and
// <user configuration folder>/quorvane-control/HKEY_CURRENT_USER.reg.
std::string HiveFilePath(RegistryHive hive);

// "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER".
std::string_view HiveRootName(RegistryHive hive);

}  // namespace qvn::platform
