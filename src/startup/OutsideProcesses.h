// Outside programs, the shell's special folders and short paths.
#pragma once

#include "platform/shell/Folders.h"

#include <QString>

namespace startup {

// True when a process whose executable has the file-name part of `path` runs
// (compared in upper case, whatever its folder); false for a path without a
// folder, which names no file.
bool IsProgramRunning(const QString& path);

// The special folder's path as the shell gives it, or empty.
QString FindSystemFolder(shell::SpecialFolder which);

// The short form of `path`, or the path itself.
QString GetShortPath(const QString& path);

} // namespace startup
