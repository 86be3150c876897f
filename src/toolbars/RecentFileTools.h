// The recent-file tools ID_RecentFile1 to ID_RecentFile4 of the File menus.
#pragma once

#include <QString>

namespace toolbars {

// Category by which the dispatcher recognises a recent-file tool.
inline constexpr char RecentFileCategory[] = "Appel";

// Whether `id` is that of one of the four recent-file tools.
bool IsRecentFileTool(const QString& id);

// A path shortened for a menu caption, at most 57 characters: paths of up to
// 50 characters unchanged; else the start of the path, " ..." and the last
// part from its "/" (at most 50 characters); empty for a long path ending in "/".
QString ShortenRecentFilePath(const QString& path);

// Sets the four tools from the recent files of TRV.INI: an empty entry hides
// its tool; any other shows it (unless the user hid it) with its number and path.
void ShowRecentFileTools();

} // namespace toolbars
