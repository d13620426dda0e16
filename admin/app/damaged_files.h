// A settings file or address book found damaged when read at start-up: it is
// kept beside itself as "<file>.damaged" before the program can write over
// it, and the message-list texts say what was wrong and where the file went.
//
//   LoadedAddressBook loaded = LoadAddressBook(path);
//   for (const std::string& text : KeepDamagedFile(path, loaded.damage,
//                                                   AdminText::AddressBookDamaged)) { ... }
#pragma once

#include <string>
#include <vector>

#include "admin/messages/lingvo_lib.h"
#include "common/platform/ini_file.h"

namespace qvn::admin {

inline constexpr char kDamagedFileSuffix[] = ".damaged";

// No texts when nothing is damaged. A file that could be read is copied (the
// program goes on with what it read); one that could not is moved aside, as
// nothing of it is in use and the next write would replace it. An earlier
// copy of the same name is replaced. `what`: SettingsFileDamaged or
// AddressBookDamaged.
std::vector<std::string> KeepDamagedFile(const std::string& path, const platform::IniDamage& damage,
                                         AdminText what);

}  // namespace qvn::admin
