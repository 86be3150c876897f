/*
 * Finds, dates, checks and deletes a database file together with its sidecars. Sidecar paths are
 * built by adding fixed suffixes to the database path, and the filter that keeps the existing ones
 * feeds the date, lock and delete functions.
 */
#include "platform/dao/DatabaseFiles.h"

#include "platform/shell/FileLock.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace dao {

namespace {

constexpr const char* SidecarSuffixes[] = {"-wal", "-shm", "-journal"};

} // namespace

QStringList SidecarPaths(const QString& database)
{
    QStringList paths;
    for (const char* suffix : SidecarSuffixes)
        paths << database + QLatin1String(suffix);
    return paths;
}

QStringList ExistingSidecars(const QString& database)
{
    QStringList existing = SidecarPaths(database);
    existing.removeIf([](const QString& path) { return !QFileInfo::exists(path); });
    return existing;
}

bool IsSidecarOfDatabase(const QString& path)
{
    for (const char* suffix : SidecarSuffixes) {
        // "data.db-wal" loses its last 4 characters and becomes "data.db"; the answer is true only
        // if that is an existing file, so a stray log does not count.
        if (path.endsWith(QLatin1String(suffix)))
            return QFileInfo(path.chopped(qsizetype(qstrlen(suffix)))).isFile();
    }
    return false;
}

QDateTime LastModifiedWithSidecars(const QString& database)
{
    QDateTime newest = QFileInfo(database).lastModified();
    // Work committed to the write-ahead log can leave the database file's own time unchanged, so
    // the sidecars' times count too.
    for (const QString& sidecar : ExistingSidecars(database))
        newest = std::max(newest, QFileInfo(sidecar).lastModified());
    return newest;
}

bool IsInUseWithSidecars(const QString& database)
{
    QStringList files = ExistingSidecars(database);
    files.prepend(database);
    return std::any_of(files.cbegin(), files.cend(),
                       [](const QString& file) { return shell::FileLock::IsLockedByOther(file); });
}

bool DeleteWithSidecars(const QString& path)
{
    if (IsInUseWithSidecars(path))
        return false;
    // A log left without its database could later be replayed into another
    // file of that name: the sidecars go first.
    QStringList files = ExistingSidecars(path);
    files.append(path);
    bool allGone = true;
    for (const QString& file : files) {
        // A file already absent counts as gone: deleting a missing database gives true.
        if (QFileInfo::exists(file) && !QFile::remove(file))
            allGone = false;
    }
    return allGone;
}

} // namespace dao
