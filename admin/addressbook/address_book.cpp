/*
 * Loads and saves the Host list as INI sections numbered from zero, and carries out deletions and
 * edits that have to wait for a connection to end. LoadAddressBook walks the sections up to the
 * first missing number and builds each record through InitWorkStationInfo. It adds to the damage
 * report any port that is not a number and any section it did not read. SaveAddressBook writes the
 * list back in order and marks keys as saved only when the write succeeded. DeleteWorkStations
 * removes idle records at once and flags connected ones, which ApplyPendingChanges finishes later;
 * both walk indices from high to low, so an erase never shifts an index still to be visited.
 */
#include "admin/addressbook/address_book.h"

#include <algorithm>

#include "common/crypto_lib/crypto_lib.h"
#include "common/platform/ascii_text.h"
#include "common/platform/ini_file.h"

namespace qvn::admin {
namespace {

constexpr char kSectionPrefix[] = "WorkStation";
constexpr char kDisplayNameKey[] = "DisplayName";
constexpr char kAddressKey[] = "Address";
constexpr char kPortKey[] = "Port";
constexpr char kKeysKey[] = "EncryptedRSAKeys";

// For example, 3 gives "WorkStation3"; the number has no leading zeros, so a section
// "WorkStation01" is never read.
std::string SectionName(size_t index) {
    return kSectionPrefix + std::to_string(index);
}

// Empty text gives no key without calling the crypto library. A conversion that answers
// kRadix64UnavailableText also gives an empty key, so the record reads as having no stored key.
OctetString KeyFromText(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    OctetString key = crypto_lib::ConvertRadix64(text, false);
    return key == crypto_lib::kRadix64UnavailableText ? OctetString() : key;
}

// Whether loading read this section: "WorkStation<n>" (any case, n without
// leading zeros) below the first number missing.
bool IsReadSection(const std::string& section, size_t read_count) {
    // A linear search over every read number, run once for each section in the file.
    for (size_t index = 0; index < read_count; ++index) {
        if (platform::EqualsIgnoringCase(section, SectionName(index))) {
            return true;
        }
    }
    return false;
}

// An empty key is written as empty text; any other key is written as whatever the conversion
// returns.
std::string TextOfKey(const OctetString& key) {
    return key.empty() ? std::string() : crypto_lib::ConvertRadix64(key, true);
}

}  // namespace

std::string AddressBookPath(const std::string& data_folder) {
    return data_folder + "/" + kAddressBookName;
}

LoadedAddressBook LoadAddressBook(const std::string& path) {
    LoadedAddressBook book;
    // The file is read once, and its damage report (skipped lines and the like) is where this
    // book's report starts.
    const platform::IniSnapshot file = platform::IniSnapshot::Read(path);
    book.damage = file.Damage();
    // Stops at the first number missing: for sections 0, 1 and 3, only 0 and 1 are read, and 3 is
    // reported by the loop below.
    for (size_t index = 0;; ++index) {
        const std::string section = SectionName(index);
        if (!file.HasSection(section)) {
            break;
        }
        const std::string name = file.Value(section, kDisplayNameKey).value_or("");
        const std::optional<std::string> port = file.Value(section, kPortKey);
        // Only a port that is present but unparsable counts as damage; a missing port is not. Both
        // become 5279 through PortFromText.
        if (port && !PortNumber(*port)) {
            book.damage.unusable_values.push_back(section + "/" + kPortKey);
        }
        auto record = std::make_unique<TWorkStationInfo>();
        InitWorkStationInfo(*record, name, file.Value(section, kAddressKey).value_or(""),
                            KeyFromText(file.Value(section, kKeysKey).value_or("")),
                            port.value_or(""));
        // The key just read is what the file holds, so it also counts as saved;
        // InitWorkStationInfo would otherwise leave SavedSecurityKey empty.
        record->SavedSecurityKey = record->SecurityKey;
        book.WorkStations.push_back(std::move(record));
        // The uncut name, since InitWorkStationInfo cuts DisplayName to 20 characters.
        book.NamesAsRead.push_back(name);
    }
    for (const std::string& section : file.SectionNames()) {
        if (!IsReadSection(section, book.WorkStations.size())) {
            book.damage.unusable_values.push_back(section);
        }
    }
    return book;
}

bool SaveAddressBook(const std::string& path, WorkStationList& WorkStations) {
    // All sections are built first and then replace the whole file in one call, so records dropped
    // from the list vanish from the file.
    std::vector<platform::IniSection> sections;
    for (size_t index = 0; index < WorkStations.size(); ++index) {
        const TWorkStationInfo& record = *WorkStations[index];
        sections.push_back({SectionName(index),
                            {{kDisplayNameKey, record.DisplayName},
                             {kAddressKey, record.Address()},
                             {kPortKey, std::to_string(record.Port)},
                             {kKeysKey, TextOfKey(record.SecurityKey)}}});
    }
    // On failure, SavedSecurityKey is left untouched, so keys that were not written still differ
    // from their saved copy.
    if (platform::ReplaceIniFile(path, sections) != 0) {
        return false;
    }
    for (auto& record : WorkStations) {
        record->SavedSecurityKey = record->SecurityKey;
    }
    return true;
}

ListChanges DeleteWorkStations(WorkStationList& WorkStations, std::vector<size_t> indices,
                               const std::function<void(TWorkStationInfo&)>& disconnect) {
    // Highest first, so erasing one index leaves the lower ones pointing at the same records; the
    // duplicates are dropped so no record is disconnected twice. For example, {0, 2, 1, 2} becomes
    // {2, 1, 0}.
    std::sort(indices.begin(), indices.end(), std::greater<>());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    ListChanges changes;
    for (const size_t index : indices) {
        // Indices outside the list are skipped without being reported.
        if (index >= WorkStations.size()) {
            continue;
        }
        TWorkStationInfo& record = *WorkStations[index];
        disconnect(record);
        // Checked after disconnect, so whatever disconnect does to ConnectionThread decides
        // between flagging and removing.
        if (record.ConnectionThread) {
            record.PendingDelete = true;
        } else {
            // The erase destroys the record, so the reference above must not be used after it.
            WorkStations.erase(WorkStations.begin() + static_cast<std::ptrdiff_t>(index));
            changes.removed.push_back(index);
        }
    }
    return changes;
}

ListChanges ApplyPendingChanges(WorkStationList& WorkStations) {
    ListChanges changes;
    // Counts down from size() to 0; the post-decrement keeps the unsigned index from wrapping.
    for (size_t index = WorkStations.size(); index-- > 0;) {
        TWorkStationInfo& record = *WorkStations[index];
        // A connected record is skipped whatever its flags are, and is tried again on a later
        // call.
        if (record.ConnectionThread) {
            continue;
        }
        // A deletion wins over an edit asked for earlier: initialising the
        // record would clear it and keep a Host the administrator deleted.
        if (record.PendingDelete) {
            WorkStations.erase(WorkStations.begin() + static_cast<std::ptrdiff_t>(index));
            changes.removed.push_back(index);
        } else if (record.PendingEdit) {
            // Copies are needed because InitWorkStationInfo assigns a fresh record, which would
            // clear the New fields it reads from; it also clears PendingEdit.
            const std::string name = record.NewDisplayName;
            const std::string address = record.NewAddress;
            const OctetString key = record.NewSecurityKey;
            const std::string port = record.NewPort;
            InitWorkStationInfo(record, name, address, key, port);
            changes.edited.push_back(index);
        }
    }
    return changes;
}

}  // namespace qvn::admin
