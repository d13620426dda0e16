// The address book: the ordered Host records (WorkStations, guarded by
// WorkStationsLock), their file "qvn-addressBook.ini" in the data folder, and
// the list operations the main window runs on them. Every routine that takes
// the list expects the caller to hold WorkStationsLock.
//
//   AddressBook book;
//   LoadedAddressBook loaded = LoadAddressBook(AddressBookPath(data_folder));
//   std::lock_guard guard(book.WorkStationsLock);
//   book.WorkStations = std::move(loaded.WorkStations);
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "admin/addressbook/work_station_info.h"
#include "common/platform/ini_file.h"

namespace qvn::admin {

inline constexpr char kAddressBookName[] = "qvn-addressBook.ini";

using WorkStationList = std::vector<std::unique_ptr<TWorkStationInfo>>;

struct AddressBook {
    std::mutex WorkStationsLock;  // guards WorkStations and every record in it
    WorkStationList WorkStations;
};

// <data folder>/qvn-addressBook.ini
std::string AddressBookPath(const std::string& data_folder);

struct LoadedAddressBook {
    WorkStationList WorkStations;
    // The display names as the file holds them (the grid shows them uncut
    // until the program restarts).
    std::vector<std::string> NamesAsRead;
    // What was not read: the file, skipped lines, a port that is no number,
    // and every section not read (after a gap in the numbering, or named
    // otherwise), which the next save would drop.
    platform::IniDamage damage;
};

// Reads sections "WorkStation0", "WorkStation1", ... up to the first one
// missing. Missing keys read as empty, a bad port as 5279, a key that does
// not convert (crypto library missing) as none. A missing or unreadable file
// gives an empty book.
LoadedAddressBook LoadAddressBook(const std::string& path);

// Rewrites the whole file from the list, sections numbered from 0 without
// gaps, and sets every record's SavedSecurityKey. False when the file was
// not written; the list keeps its values.
bool SaveAddressBook(const std::string& path, WorkStationList& WorkStations);

// The result of deletion and of ApplyPendingChanges: the indices (in the list
// as it was before) of the records removed, highest first, and of the records
// re-initialised; the caller saves when anything changed.
struct ListChanges {
    std::vector<size_t> removed;
    std::vector<size_t> edited;
    bool Any() const { return !removed.empty() || !edited.empty(); }
};

// Deletes the Hosts at these indices (each once, any order): every one is
// first given to `disconnect`; one that still has a ConnectionThread then
// only gets PendingDelete, the others are removed at once.
ListChanges DeleteWorkStations(WorkStationList& WorkStations, std::vector<size_t> indices,
                               const std::function<void(TWorkStationInfo&)>& disconnect);

// For records without a ConnectionThread, from the last to the first: a
// PendingDelete removes the record, else a PendingEdit is applied through
// InitWorkStationInfo.
ListChanges ApplyPendingChanges(WorkStationList& WorkStations);

}  // namespace qvn::admin
