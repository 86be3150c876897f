// The history of filter patterns of an article base: a text file per base
// name and directory number in the user's settings folder, one pattern per
// line, read as data only. The newest pattern is the last line.
#pragma once

#include <QString>
#include <QStringList>

namespace articles {

inline constexpr int FilterHistoryRead = 26;   // lines read at most
inline constexpr int FilterHistoryListed = 25; // patterns offered at most

// "<name> - NN.FLT" in the user's settings folder: the base's file name cut
// before a "[" past its first character (dated copies share the history),
// else without its extension, trimmed.
QString FilterHistoryPath(const QString& basePath, int directory);

// The patterns offered, in file order: at most 25 of the first 26 lines,
// without the no-filter entry (text 6342) and blank lines.
QStringList ReadFilterHistory(const QString& path);

// Rewrites the file with the remembered patterns and `requested` last (once,
// compared trimmed and case-blind), at most 25 lines; false when it cannot.
bool SaveFilterHistory(const QString& path, const QStringList& remembered, const QString& requested);

} // namespace articles
