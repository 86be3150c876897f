// The view settings file of an article window (".STS" in the user settings
// folder): sort key, position, mode and a few choices, kept per base file
// name and database directory from one opening to the next.
#pragma once

#include <QString>
#include <QStringList>

namespace articles {

// Window modes (SharedModeEdit).
enum WindowMode : int { BrowseMode = 0, EditMode = 1, ReducedMode = 2 };

struct ViewSettings {
    int sortKey = 0;
    int top = 0;  // twips
    int left = 0; // twips
    int mode = BrowseMode;
    bool treeShown = false;
    int virtualMode = 0;        // Combo2's index
    bool withDocuments = false; // SSCheck3
    bool withWorkbooks = false; // SSCheck1
    int language = 0;           // DescriptionLanguage
};

// "<base name without extension, in proper case> - NN.Sts" in the user settings folder.
QString ViewSettingsPath(const QString& basePath, int directory);

// The file's values as the window takes them: a key outside 0..4 gives 0,
// mode 1 and anything but 0 and 2 give 0, the position is held on a screen
// of the given size (twips). A missing file or line gives the defaults.
ViewSettings ReadViewSettings(const QString& path, int screenWidth, int screenHeight);
// Line `line` (from 1) of a settings file as a whole number, rounded; a
// missing line or one that is not a number reads 0.
int SettingsFileNumber(const QStringList& lines, int line);
// A number as these files write it: a leading blank unless negative.
QString SettingsFileText(int value);

// Rewrites the file whole; false when it could not be written.
bool WriteViewSettings(const QString& path, const ViewSettings& settings);

} // namespace articles
