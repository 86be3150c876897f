// The three per-user folders of estimate copies under CacheRoot: working
// copies and closed copies ("CacheTRV"), recovery copies ("RecoverTRV") and
// one dated archive per save ("LastSaveTRV"), kept at a bounded size.
#pragma once

#include <QString>

namespace estimatefile {

enum CacheFolderMode : int {
    CacheFolderWorking = 0,  // CacheTRV, *.DEV
    CacheFolderRecovery = 1, // RecoverTRV, *.DVZ
    CacheFolderLastSave = 2, // LastSaveTRV, *.DVZ
};

// The folder of a mode, with its trailing separator; empty for another mode.
QString CacheFolderPath(int mode);

// CacheCopiesKept brought into 20..99.
int CacheCopiesKeptClamped();

// True when `path` names a file inside the working-copy folder (canonical paths).
bool IsInsideCacheFolder(const QString& path);

// Keeps the newest CacheCopiesKept + 1 files of the mode's pattern (at most
// 251 files are looked at per run) and deletes the older ones, then the
// folder's *.LDB files. A database and its sidecars are one copy, dated by the
// newest of them and deleted together. A working copy of an open estimate and
// a copy another holder has locked (or one of its sidecars) are never deleted;
// other errors are ignored.
void PruneCacheFolder(int mode);

} // namespace estimatefile
