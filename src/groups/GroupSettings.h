// The side files of a group base in the user settings folder, per base name
// and database directory: the window's settings (".STG", twelve lines) and
// the history of filter patterns (".FLG", one pattern a line).
#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace groups {

// Window modes (SharedModeEdit).
enum WindowMode : int { BrowseMode = 0, EditMode = 1, SinglePickMode = 2 };

inline constexpr int MinimumWidth = 12990;   // twips
inline constexpr int MinimumHeight = 7365;   // twips
inline constexpr int DefaultSplitter = 5800; // twips
inline constexpr int FilterHistorySize = 26;

struct GroupWindowSettings {
    int listOrder = 0;
    int top = 0; // twips
    int left = 0;
    int mode = BrowseMode;
    bool firstViewChoice = false;
    std::array<bool, 4> options{}; // SSCheck2, SSCheck3, SSCheck4, SSCheck5
    int width = MinimumWidth;
    int height = MinimumHeight;
    int splitter = DefaultSplitter;
};

// "<base name without extension> - NN.STG", in proper case.
QString GroupSettingsPath(const QString& basePath, int directory);
// The values as a window takes them, held on a screen of the given size (twips).
GroupWindowSettings ReadGroupSettings(const QString& path, int screenWidth, int screenHeight);
bool WriteGroupSettings(const QString& path, const GroupWindowSettings& settings);

// "<base name> - NN.FLG": the name cut before a "[" (dated copies share it),
// else without its extension.
QString FilterHistoryPath(const QString& basePath, int directory);
// Up to 26 patterns in file order; lines equal to `firstEntry` are skipped.
QStringList ReadFilterHistory(const QString& path, const QString& firstEntry);
// Rewrites the file: the history from its last slot to its first (blank
// slots skipped, 25 lines at most), then `pattern` unless it was among them.
// True when the pattern was added.
bool WriteFilterHistory(const QString& path, const QStringList& history, const QString& pattern);

} // namespace groups
