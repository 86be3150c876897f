// The four most recent estimate files of the File menus, kept in TRV.INI.
#pragma once

#include "toolbars/RecentFileTools.h"

namespace estimatefile {

// Puts the active estimate's file (its archive when it is worked on as an
// unzipped copy) at the head of the list, without repeats, as its path is on
// disk; an estimate never saved (in the temporary folder) is not recorded.
void AddRecentFile();

// Sets the recent-file tools of the main window from the list.
void ShowRecentFiles();

// Drops every entry naming `file` (compared exactly), moves the later ones up
// and sets the tools again.
void RemoveRecentFile(const QString& file);

using toolbars::ShortenRecentFilePath;

} // namespace estimatefile
