/*
 * Compacts a base into a side file and exchanges it with the original by two renames, so the
 * former file survives under a dated name. CompactWithDatedCopy drives the steps and records the
 * one that failed; WithExclusiveBase serves both to test that nobody else holds the file and to
 * run the caller's work on the copy. The original is only opened and read until the first rename,
 * which is why earlier failures need no more than deleting the side file.
 */
#include "database/BaseCompaction.h"

#include "platform/dao/Dao.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QFile>
#include <QFileInfo>

namespace database {

using startup::Text;

namespace {

void Fail(CompactionOutcome& outcome, CompactionOutcome::Step step, const dao::Error& error)
{
    outcome.failed = step;
    outcome.error = error.Number();
    outcome.description = error.Description();
}

// The base opened alone in a workspace of its own (so that no window's shared
// connection stands in for it), `work` run on it in a transaction, then closed.
int WithExclusiveBase(const QString& path, const std::function<void(const dao::Database&)>& work, dao::Error& failure)
{
    dao::Workspace workspace = dao::DBEngine::CreateWorkspace(QStringLiteral("Compaction"));
    const int error = dao::ErrorNumberOf(
        [&] {
            dao::Database base = workspace.OpenDatabase(path, true);
            // Without `work` the call only proves that the base can be opened exclusively. An
            // error thrown by `work` skips the commit, and the workspace is closed below in either
            // case.
            if (work) {
                workspace.BeginTrans();
                work(base);
                workspace.CommitTrans();
            }
            base.Close();
        },
        &failure);
    workspace.Close();
    return error;
}

// `prepare` on the compacted copy, which is compacted again when it changed.
int PrepareCompactedCopy(const QString& compacted, const std::function<bool(const dao::Database&)>& prepare,
                         dao::Error& failure)
{
    bool changed = false;
    if (const int error = WithExclusiveBase(
            compacted, [&](const dao::Database& base) { changed = prepare(base); }, failure))
        return error;
    if (!changed)
        return 0;
    // Compaction needs a destination other than its source, so the second pass writes a neighbour
    // that then replaces the copy.
    const QString again = compacted + QStringLiteral(".again");
    QFile::remove(again);
    if (const int error = dao::ErrorNumberOf(
            [&] { dao::DBEngine::CompactDatabase(compacted, again, {}, dao::dbVersion30); }, &failure))
        return error;
    // QFile::rename does not overwrite, so the first copy must go before the second takes its
    // name.
    QFile::remove(compacted);
    return QFile::rename(again, compacted) ? 0 : 3051;
}

} // namespace

QString DatedCopyPath(const QString& path, const QDateTime& when)
{
    // The time is written with dots because Windows file names cannot hold colons: 14:07:09
    // becomes 14.07.09.
    return startup::GetFolderPart(path) + Text(984) + QLatin1Char(' ') + startup::GetFileNamePart(path) +
           QLatin1Char(' ') + Text(1197) + QLatin1Char(' ') + when.toString(QStringLiteral("dd.MM.yyyy hh.mm.ss")) +
           QLatin1Char('.') + path.right(3);
}

CompactionOutcome CompactWithDatedCopy(const QString& path, const QDateTime& when,
                                       const std::function<bool(const dao::Database&)>& prepare)
{
    CompactionOutcome outcome;
    const QString folder = startup::GetFolderPart(path);
    outcome.compacted = folder + QStringLiteral("Last compacted.") + QFileInfo(path).suffix().toLower();
    outcome.datedCopy = DatedCopyPath(path, when);
    outcome.oldSize = QFileInfo(path).size();
    dao::Error failure(0, QString());
    // Tried before any file is touched, so a base in use ends the run here.
    if (WithExclusiveBase(path, {}, failure) != 0) {
        Fail(outcome, CompactionOutcome::Open, failure);
        return outcome;
    }
    if (QFileInfo::exists(outcome.compacted) && !QFile::remove(outcome.compacted)) {
        outcome.failed = CompactionOutcome::RemovePrevious;
        return outcome;
    }
    if (dao::ErrorNumberOf([&] { dao::DBEngine::CompactDatabase(path, outcome.compacted, {}, dao::dbVersion30); },
                           &failure) != 0 ||
        (prepare && PrepareCompactedCopy(outcome.compacted, prepare, failure) != 0)) {
        Fail(outcome, CompactionOutcome::Compact, failure);
        QFile::remove(outcome.compacted);
        return outcome;
    }
    // Renamed only while nobody holds the base, and with no log left beside it.
    if (WithExclusiveBase(path, {}, failure) != 0 || QFileInfo::exists(path + QStringLiteral("-wal")) ||
        !QFile::rename(path, outcome.datedCopy)) {
        // Reached when the base is held again, a "-wal" file lies beside it or the rename failed;
        // the base keeps its name and the compacted copy is dropped.
        outcome.failed = CompactionOutcome::DatedName;
        outcome.error = failure.Number();
        outcome.description = failure.Description();
        QFile::remove(outcome.compacted);
        return outcome;
    }
    // Between the two renames no file bears the base's name. If this one fails, both files are
    // kept: the former base under datedCopy, the new one under compacted.
    if (!QFile::rename(outcome.compacted, path)) {
        outcome.failed = CompactionOutcome::FinalName;
        return outcome;
    }
    // Read from the file now in place; with sizes 1000 and 600, gain() gives 40.
    outcome.newSize = QFileInfo(path).size();
    return outcome;
}

} // namespace database
