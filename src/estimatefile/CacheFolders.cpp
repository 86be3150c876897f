/*
 * Locates the cache folders under CacheRoot and keeps them from growing without bound. Pruning
 * gathers the copies not in use with their newest dates, sorts them and deletes those past the
 * limit, then clears the lock files. The limit is clamped on each use, so an odd setting can
 * neither empty a folder nor let it swell.
 */
#include "estimatefile/CacheFolders.h"

#include "estimatefile/EstimateFileTools.h"
#include "platform/dao/DatabaseFiles.h"
#include "startup/Globals.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <vector>

namespace estimatefile {


namespace {

constexpr int MinCopiesKept = 20;
constexpr int MaxCopiesKept = 99;
constexpr int MaxFilesPerRun = 251;
constexpr int MinFilesToSort = 10;

// The closing slash keeps a prefix test from matching a sibling such as "CacheTRV2". A folder that
// does not exist gives an empty string.
QString CanonicalFolder(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QString() : canonical + QLatin1Char('/');
}

} // namespace

QString CacheFolderPath(int mode)
{
    static const char* const names[] = {"CacheTRV", "RecoverTRV", "LastSaveTRV"};
    if (mode < CacheFolderWorking || mode > CacheFolderLastSave)
        return {};
    return startup::G().CacheRoot + QLatin1Char('/') + QLatin1String(names[mode]) + QLatin1Char('/');
}

int CacheCopiesKeptClamped()
{
    return std::clamp(startup::G().CacheCopiesKept, MinCopiesKept, MaxCopiesKept);
}

// Both folder and file must exist, because canonicalFilePath is empty otherwise and the answer is
// then false.
bool IsInsideCacheFolder(const QString& path)
{
    const QString folder = CanonicalFolder(CacheFolderPath(CacheFolderWorking));
    const QString file = QFileInfo(path.trimmed()).canonicalFilePath();
    return !folder.isEmpty() && !file.isEmpty() && file.startsWith(folder);
}

void PruneCacheFolder(int mode)
{
    const QString folder = CacheFolderPath(mode);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // With the clamp this leaves between 21 and 100 copies.
    const int kept = CacheCopiesKeptClamped() + 1;
    const QString pattern = mode == CacheFolderWorking ? QStringLiteral("*.DEV") : QStringLiteral("*.DVZ");

    const QDir dir(folder);
    // Each copy with the newest time of its files; its sidecars go with it.
    std::vector<std::pair<QString, QDateTime>> copies;
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort)) {
        if (!file.fileName().endsWith(pattern.mid(1), Qt::CaseInsensitive))
            continue;
        // Copies in use are neither counted nor deleted.
        const QString path = file.absoluteFilePath();
        if (IsOpenEstimateFile(path) || dao::IsInUseWithSidecars(path))
            continue;
        copies.emplace_back(path, dao::LastModifiedWithSidecars(path));
        // The listing is unsorted, so in a larger folder directory order decides which copies are
        // considered in this run.
        if (qsizetype(copies.size()) >= MaxFilesPerRun)
            break;
    }

    if (qsizetype(copies.size()) > kept && qsizetype(copies.size()) > MinFilesToSort) {
        std::stable_sort(copies.begin(), copies.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        // With a setting of 20, kept is 21; of 30 copies, indexes 21 to 29 go, the nine oldest.
        for (std::size_t i = std::size_t(kept); i < copies.size(); ++i)
            dao::DeleteWithSidecars(copies[i].first);
    }

    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort)) {
        if (file.fileName().endsWith(QLatin1String(".LDB"), Qt::CaseInsensitive))
            DeleteFileSilently(file.absoluteFilePath());
    }
}

} // namespace estimatefile
