// The folders (link target qvn_platform) the programs keep their files in: the data folder (INI
// files, default log folder) and the runtime folder (named mutexes, window sockets, connections
// snapshot). Both are created on demand.
//
//   FolderResult data = DataFolder();
//   if (data.error == 0) { std::string ini = data.path + "/qvn-admin.ini"; }
#pragma once

#include <string>
#include <vector>

namespace qvn::platform {

// A folder's path (no trailing "/"), and 0 or the errno that kept it from
// being created or made it unsafe to use.
struct FolderResult {
    std::string path;
    int error = 0;
};

// $QVN_DATA_DIR when set; else the program folder when it is writable; else
// <user configuration folder>/quorvane-control.
FolderResult DataFolder();

// $QVN_RUNTIME_DIR when set, created with mode 0700; else for a program run
// by root /run/quorvane-control, created with mode 0755; else
// /tmp/.quorvane-control, created with mode 1777. A folder that is not a
// directory, belongs to another user than root or the caller, or lets others
// replace its files (writable by them without the sticky bit) is refused
// with ENOTDIR or EPERM.
FolderResult RuntimeFolder();

// Where another program's window or mutex may be: $QVN_RUNTIME_DIR alone when
// set; else the runtime folder of programs run by root, then the shared one.
std::vector<std::string> RuntimeFoldersToSearch();

// 0 when a folder that others can reach is a directory owned by root or the
// caller that no one else may write into, or may write into only with the
// sticky bit set; else ENOTDIR or EPERM (or the errno of lstat).
int CheckSharedFolder(const std::string& path);

// $XDG_CONFIG_HOME when it is an absolute path, else <home>/.config; not created.
std::string UserConfigFolder();

// Creates a folder and its missing parents (each with `mode`); 0 or an errno.
int CreateFolders(const std::string& path, unsigned mode);

}  // namespace qvn::platform
