// Small text files of the program's folders: read as lines, written whole
// through a temporary file renamed over the old one, and the error number and
// description a failure is reported with.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace startup {

// A failed file step: the program's error number and its description.
struct FileFailure {
    int number = 0;
    QString description;
};

// Error numbers the program reports.
enum FileErrorNumber : int {
    DivisionByZero = 11,
    TypeMismatch = 13,
    FileNotFound = 53,
    DiskFull = 61,
    InputPastEndOfFile = 62,
    PermissionDenied = 70,
    PathFileAccessError = 75,
    PathNotFound = 76,
};

// The failure of the last file call, from the system's error code.
FileFailure FailureFromErrno(int error);
FileFailure Failure(int number);

// The lines of a text file, ended by CR LF or LF (UTF-8, or Latin-1 when the
// bytes are not UTF-8); nothing when it cannot be read.
std::optional<QStringList> ReadTextLines(const QString& path, FileFailure* failure = nullptr);

// Writes `lines`, each ended by CR LF, to `temp` (default: path + ".tmp"),
// flushed to disk, then renamed over `path`. On failure the old file is
// untouched and `failure` says why. The file takes the mode of a new file,
// or is kept to its owner (0600) when it holds a `secret` in the clear.
bool WriteTextLines(const QString& path, const QStringList& lines, const QString& temp = {},
                    FileFailure* failure = nullptr, bool secret = false);

// Copies `source` over `target` through a temporary file beside `target`;
// on failure the target is untouched and `failure` says why.
bool CopyFileReplacing(const QString& source, const QString& target, FileFailure* failure = nullptr);

// Text 2536, the error number in six digits, a line break and the description.
QString ErrorNumberText(const FileFailure& failure);

} // namespace startup
