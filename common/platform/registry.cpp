/*
 * Implements registry keys on top of hive text files, with the text format itself handled by
 * ParseHive and SerializeHive. A read takes a shared lock on a ".lock" file beside the hive,
 * parses the whole hive and copies one key's values into a snapshot. A write takes an exclusive
 * lock on that file, re-reads the hive, applies one change and replaces the file atomically. A key
 * opened for writing keeps no values and re-reads the hive on each query, so it sees other
 * writers' changes.
 */
#include "common/platform/registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/platform/atomic_file.h"
#include "common/platform/folders.h"
#include "common/platform/registry_format.h"

namespace qvn::platform {
namespace {

// A parsed hive, or the errno that stopped the read; on an error the hive stays empty.
struct HiveLoadResult {
    HiveDocument hive;
    int error = 0;
};

// Cuts the file name off a hive path, e.g. "/a/b.reg" gives "/a".
std::string FolderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

// Reads and parses a hive. A missing file is an empty hive only to a writer.
HiveLoadResult LoadHive(RegistryHive hive, bool missing_is_empty) {
    FileReadResult file = ReadWholeFile(HiveFilePath(hive), kSettingsFileSizeLimit);
    // A writer starts from an empty document, so its first write creates the file; a reader gets
    // ENOENT instead.
    if (file.error == ENOENT && missing_is_empty) {
        return {};
    }
    if (file.error != 0) {
        return {{}, file.error};
    }
    // Unreadable lines are not an error here: they are recorded as damaged lines inside the
    // document.
    return {ParseHive(file.content, HiveRootName(hive)), 0};
}

// A reader that cannot create the lock file (a folder it may not write) still
// reads safely: writers replace the file by rename, never in place.
HiveLoadResult LoadHiveForReading(RegistryHive hive) {
    // The lock result is kept in a local so it lives until the read below has finished.
    FileLockResult lock = FileLock::Acquire(HiveFilePath(hive) + ".lock", FileLock::Mode::Shared);
    return LoadHive(hive, false);
}

// Runs `change` on the hive under its exclusive lock and writes the result back.
template <typename Change>
int ChangeHive(RegistryHive hive, Change change) {
    std::string file = HiveFilePath(hive);
    // The lock covers load, change and write together, so two writers setting different values
    // each start from the other's result.
    FileLockResult lock = FileLock::Acquire(file + ".lock", FileLock::Mode::Exclusive);
    if (!lock.lock) {
        return lock.error;
    }
    HiveLoadResult loaded = LoadHive(hive, true);
    if (loaded.error != 0) {
        return loaded.error;  // never overwrite a hive that could not be read
    }
    // A change returns false when the document needs no write, which leaves the file untouched,
    // e.g. opening a key that already exists.
    if (!change(loaded.hive)) {
        return 0;
    }
    // The new hive file gets mode 0600: read and write for its owner only.
    return ReplaceFileAtomically(file, SerializeHive(loaded.hive, HiveRootName(hive)), 0600);
}

}  // namespace

RegistryValue RegistryValue::String(std::string_view text) {
    return {REG_SZ, OctetString(text)};
}

// Stores the number little-endian: 0x12345678 becomes the octets 78 56 34 12.
RegistryValue RegistryValue::Dword(uint32_t number) {
    OctetString octets(4, '\0');
    for (int at = 0; at < 4; ++at) {
        octets[at] = static_cast<char>(number >> (8 * at) & 0xff);
    }
    return {REG_DWORD, std::move(octets)};
}

RegistryValue RegistryValue::Binary(std::string_view bytes) {
    return {REG_BINARY, OctetString(bytes)};
}

// Rebuilds the number from the highest octet down, the reverse of Dword; any other type or size
// gives nothing.
std::optional<uint32_t> RegistryValue::AsDword() const {
    if (type != REG_DWORD || octets.size() != 4) {
        return std::nullopt;
    }
    uint32_t number = 0;
    for (int at = 3; at >= 0; --at) {
        number = number << 8 | static_cast<unsigned char>(octets[at]);
    }
    return number;
}

std::string_view HiveRootName(RegistryHive hive) {
    return hive == RegistryHive::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

std::string HiveFilePath(RegistryHive hive) {
    std::string file_name = std::string(HiveRootName(hive)) + ".reg";
    // A non-empty QVN_REGISTRY_DIR overrides both default locations; an empty one counts as unset.
    const char* configured = std::getenv("QVN_REGISTRY_DIR");
    if (configured != nullptr && *configured != '\0') {
        return std::string(configured) + "/" + file_name;
    }
    if (hive == RegistryHive::LocalMachine) {
        return "/etc/quorvane-control/" + file_name;
    }
    return UserConfigFolder() + "/quorvane-control/" + file_name;
}

RegistryKey::RegistryKey(RegistryHive hive, std::string path, bool writable,
                         std::vector<NamedValue> snapshot)
    : hive_(hive), path_(std::move(path)), writable_(writable), snapshot_(std::move(snapshot)) {}

RegistryOpenResult RegistryKey::OpenForReading(RegistryHive hive, std::string_view path) {
    std::string normalized;
    // A path with an empty component or a line break is refused with EINVAL before any file is
    // touched.
    if (!NormalizeKeyPath(path, normalized)) {
        return {std::nullopt, EINVAL};
    }
    HiveLoadResult loaded = LoadHiveForReading(hive);
    if (loaded.error != 0) {
        return {std::nullopt, loaded.error};
    }
    // KeyExists also accepts the root and any path that only leads to a stored key, so such a key
    // opens with no values.
    if (!loaded.hive.KeyExists(normalized)) {
        return {std::nullopt, ENOENT};
    }
    std::vector<NamedValue> snapshot;
    // For such a path FindKey gives null, and the snapshot stays empty.
    if (const HiveKey* key = loaded.hive.FindKey(normalized)) {
        for (const HiveValue& value : key->values) {
            snapshot.push_back(NamedValue{value.name, value.value});
        }
    }
    RegistryKey key(hive, normalized, false, std::move(snapshot));
    // Lines with no known key might have belonged to any key, so each reader gets them along with
    // the lines of its own key.
    for (DamagedLine& line : loaded.hive.damaged_lines) {
        if (line.path.empty() || EqualsIgnoringCase(line.path, normalized)) {
            key.damaged_lines_.push_back(std::move(line));
        }
    }
    return {std::move(key), 0};
}

RegistryOpenResult RegistryKey::OpenForWriting(RegistryHive hive, std::string_view path) {
    std::string normalized;
    if (!NormalizeKeyPath(path, normalized)) {
        return {std::nullopt, EINVAL};
    }
    // The folder is created with mode 0700 before locking, because the lock file lives beside the
    // hive file.
    std::string folder = FolderOf(HiveFilePath(hive));
    if (int error = CreateFolders(folder, 0700); error != 0) {
        return {std::nullopt, error};
    }
    // Renaming the new file into place needs the right to write the folder.
    if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        return {std::nullopt, errno};
    }
    // The key is written into the file at once, so it exists even if no value is ever set; an
    // existing key causes no write.
    int error = ChangeHive(hive, [&normalized](HiveDocument& document) {
        if (document.FindKey(normalized) != nullptr) {
            return false;
        }
        document.FindOrAddKey(normalized);
        return true;
    });
    if (error != 0) {
        return {std::nullopt, error};
    }
    // A writable key carries no snapshot; QueryValue reads the hive each time instead.
    return {RegistryKey(hive, std::move(normalized), true, {}), 0};
}

RegistryQueryResult RegistryKey::QueryValue(std::string_view name) const {
    if (!open_) {
        return {std::nullopt, EBADF};
    }
    if (!writable_) {
        // Linear, ASCII-case-insensitive scan of the copy taken at open; nothing on disk is read.
        for (const NamedValue& value : snapshot_) {
            if (EqualsIgnoringCase(value.name, name)) {
                return {value.value, 0};
            }
        }
        return {std::nullopt, ENOENT};
    }
    HiveLoadResult loaded = LoadHiveForReading(hive_);
    if (loaded.error != 0) {
        return {std::nullopt, loaded.error};
    }
    // A key that is no longer in the file gives ENOENT, just as a missing value does.
    const HiveKey* key = loaded.hive.FindKey(path_);
    const HiveValue* value = key != nullptr ? key->FindValue(name) : nullptr;
    if (value == nullptr) {
        return {std::nullopt, ENOENT};
    }
    return {value->value, 0};
}

int RegistryKey::SetValue(std::string_view name, const RegistryValue& value) {
    if (!open_ || !writable_) {
        return EBADF;
    }
    // Checked before taking the lock, so a DWORD of the wrong size is refused without touching the
    // file.
    if (value.type == REG_DWORD && value.octets.size() != 4) {
        return EINVAL;
    }
    return ChangeHive(hive_, [&](HiveDocument& document) {
        // FindOrAddKey adds the key again if it is no longer in the file; SetValue keeps the
        // spelling of a name that already exists.
        document.FindOrAddKey(path_).SetValue(name, value);
        return true;
    });
}

// Only marks the key closed and drops the snapshot; the damaged lines stay readable.
void RegistryKey::Close() {
    open_ = false;
    snapshot_.clear();
}

}  // namespace qvn::platform
