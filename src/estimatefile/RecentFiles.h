// The four most recent estimate files of the File menus, kept in TRV.INI.
#pragma once

#include "toolbars/RecentFileTools.h"

namespace estimatefile {

// Puts the active estimate's file (its .dvz archive when it is worked on as
// an unzipped copy) at the head of the list, without repeats; an estimate
// never saved (in the temporary folder) is not recorded.
void AddRecentFile();

// Sets the recent-file tools of the main window from the list.
void ShowRecentFiles();

using toolbars::ShortenRecentFilePath;

} // namespace estimatefile
