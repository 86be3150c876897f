// The list of default estimates (templates of new estimates) kept in
// DefaultEstimates.ini of the user settings folder: one line per template,
// its path, "/;/" and its description, or its path alone.
#pragma once

#include <QList>
#include <QString>

namespace estimatefile {

constexpr int MaxDefaultEstimateLines = 100;

struct DefaultEstimate {
    QString path; // as written, case kept
    QString description;
};

// An entry for a path alone: its file name is its description.
DefaultEstimate DefaultEstimateFor(const QString& path);

// DefaultEstimates.ini in the user settings folder.
QString DefaultEstimatesFile();

// The entries of the file, one per line read (at most 100): a blank line
// gives an entry with an empty path. A path alone gets its file name as
// description; descriptions are trimmed, at most 255 characters. A missing
// or unreadable file gives no entries.
QList<DefaultEstimate> ReadDefaultEstimates();

// Rewrites the file (through a temporary file renamed over it) with one line
// per entry whose path is not empty. False when it could not be written; the
// old file is then untouched.
bool WriteDefaultEstimates(const QList<DefaultEstimate>& entries);

} // namespace estimatefile
