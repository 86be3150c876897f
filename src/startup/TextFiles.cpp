/*
 * Reads and replaces whole files and turns system errors into the program's own error numbers with
 * French descriptions. Both writers go through WriteDurably and then RenameOver, so the target
 * name switches to the new content only once that content is on disk. Failures travel as a
 * FileFailure, which callers may decline by passing null.
 */
#include "startup/TextFiles.h"

#include "platform/shell/Folders.h"
#include "startup/Globals.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace startup {

namespace {

// Number 75 and numbers not listed here share the default text.
QString Description(int number)
{
    switch (number) {
    case DivisionByZero: return QStringLiteral("Division par zéro");
    case TypeMismatch: return QStringLiteral("Type incompatible");
    case FileNotFound: return QStringLiteral("Fichier introuvable");
    case DiskFull: return QStringLiteral("Disque plein");
    case InputPastEndOfFile: return QStringLiteral("Lecture au-delà de la fin du fichier");
    case PermissionDenied: return QStringLiteral("Permission refusée");
    case PathNotFound: return QStringLiteral("Chemin d'accès introuvable");
    default: return QStringLiteral("Erreur d'accès au chemin/fichier");
    }
}

// Read and write for the owner, nothing for group or others.
constexpr mode_t OwnerOnly = 0600;

// Writes all of `bytes` to `temp` and forces them to disk; the file takes the mode of a new
// file, or is kept to its owner when it holds a secret.
bool WriteDurably(const QString& temp, const QByteArray& bytes, FileFailure& failure, bool secret = false)
{
    // The mode is set while the file is still empty, so a secret is not written under wider
    // rights. flush must come before fsync, since fsync does not see bytes still in Qt's buffer.
    // On failure the temporary file stays for the caller to deal with.
    QFile file(temp);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        failure = FailureFromErrno(errno);
        return false;
    }
    errno = 0;
    if (::fchmod(file.handle(), secret ? OwnerOnly : mode_t(shell::NewFileMode())) != 0 ||
        file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        failure = FailureFromErrno(errno);
        return false;
    }
    file.close();
    return true;
}

// rename swaps the name in one step but works only within one file system, so the temporary file
// must lie on the same one as the target; otherwise the failure is number 75.
bool RenameOver(const QString& from, const QString& to, FileFailure& failure)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        failure = FailureFromErrno(errno);
        return false;
    }
    return true;
}

} // namespace

FileFailure Failure(int number)
{
    return {number, Description(number)};
}

// An unlisted code, including 0 when the failing call left errno unset, becomes number 75.
FileFailure FailureFromErrno(int error)
{
    switch (error) {
    case ENOENT: return Failure(FileNotFound);
    case ENOTDIR: return Failure(PathNotFound);
    case EACCES:
    case EPERM:
    case EROFS: return Failure(PermissionDenied);
    case ENOSPC:
    case EDQUOT: return Failure(DiskFull);
    default: return Failure(PathFileAccessError);
    }
}

std::optional<QStringList> ReadTextLines(const QString& path, FileFailure* failure)
{
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        // A failed open that left errno at 0 is reported as file not found.
        if (failure)
            *failure = FailureFromErrno(errno ? errno : ENOENT);
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (failure)
            *failure = Failure(PathFileAccessError);
        return std::nullopt;
    }
    // One invalid UTF-8 sequence makes the whole file be read again as Latin-1, not just the bad
    // bytes.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // An empty file gives an empty list, which callers can tell from the missing value of a failed
    // read.
    if (text.isEmpty())
        return QStringList();
    // "a\r\nb\r\n" splits into "a\r", "b\r" and an empty piece; the last is dropped and the CRs
    // cut, leaving "a" and "b". A last line without a line break is kept.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

bool WriteTextLines(const QString& path, const QStringList& lines, const QString& temp, FileFailure* failure,
                    bool secret)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    const QString tempPath = temp.isEmpty() ? path + QStringLiteral(".tmp") : temp;
    FileFailure local;
    FileFailure& f = failure ? *failure : local;
    // The rename is tried only after a complete write. After a failure the temporary file can
    // remain, and the next write to that name truncates it.
    return WriteDurably(tempPath, text.toUtf8(), f, secret) && RenameOver(tempPath, path, f);
}

bool CopyFileReplacing(const QString& source, const QString& target, FileFailure* failure)
{
    FileFailure local;
    FileFailure& result = failure ? *failure : local;
    QFile in(source);
    errno = 0;
    if (!in.open(QIODevice::ReadOnly)) {
        result = FailureFromErrno(errno ? errno : ENOENT);
        return false;
    }
    // The source is held in memory whole, so this suits small files. Its mode is not carried over;
    // the copy gets that of a new file.
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        result = Failure(PathFileAccessError);
        return false;
    }
    const QString temp = target + QStringLiteral(".copy.tmp");
    if (WriteDurably(temp, bytes, result) && RenameOver(temp, target, result))
        return true;
    QFile::remove(temp);
    return false;
}

QString ErrorNumberText(const FileFailure& failure)
{
    // Number 53 appears as 000053.
    return Text(2536) + QStringLiteral("%1").arg(failure.number, 6, 10, QLatin1Char('0')) + QLatin1Char('\n') +
           failure.description;
}

} // namespace startup
