/*
 * Rebuilds an article base by copying its rows into a freshly created plain-layout file and then
 * exchanging the two files by renaming. HasOlderArticleLayout is a separate read-only probe that
 * tells whether a base lacks the newer fields. The rebuild works in steps, each with its own
 * Failure value: clear the temporary file, create, copy in one transaction, swap. Both databases
 * are closed before the swap because the renames act on the files themselves.
 */
#include "database/ArticleRebuild.h"

#include "database/ArticleDatabase.h"
#include "database/Transaction.h"
#include "platform/dao/Dao.h"
#include "startup/GeneralUtilities.h"

#include <QFile>
#include <QFileInfo>

namespace database {

namespace {

constexpr int CopiedFields = 14; // Description to AlterDate
// Progress is reported before articles 0, 14, 28 and so on, then once more with the full total.
constexpr int ProgressEvery = 14;

// Cuts exactly four characters, so the path must end in a dot and three letters: "ART.TRB" with
// ".TMP" gives "ART.TMP" in the same folder.
QString SideName(const QString& path, const char* extension)
{
    return path.left(path.size() - 4) + QLatin1String(extension);
}

} // namespace

bool HasOlderArticleLayout(const QString& path)
{
    // Stays false when the base cannot be opened or has no Articles table, so false does not prove
    // a current layout.
    bool older = false;
    dao::ErrorNumberOf([&] {
        dao::Database base =
            dao::DBEngine::CreateWorkspace(QStringLiteral("LayoutProbe")).OpenDatabase(path, false, true);
        const dao::FieldCollection fields = base.TableDefs()[QStringLiteral("Articles")].Fields();
        for (const char* name : {"NbRow", "NbCol", "DataTextString", "SpreadSheet"})
            older = older || dao::ErrorNumberOf([&] { fields[QLatin1String(name)]; }) != 0;
        base.Close();
    });
    return older;
}

RebuildOutcome RebuildArticleBaseFile(const QString& path, const std::function<void(int copied, int total)>& progress)
{
    RebuildOutcome outcome;
    outcome.tempPath = SideName(path, ".TMP");
    // A file left by an earlier failed run is cleared here; if it cannot be deleted, nothing else
    // has been touched yet.
    if (QFileInfo::exists(outcome.tempPath) && !QFile::remove(outcome.tempPath)) {
        outcome.failed = RebuildOutcome::Failure::TempInUse;
        return outcome;
    }
    dao::Workspace workspace = dao::DBEngine::CreateWorkspace(QStringLiteral("Rebuild"));
    // The new file keeps the old one's engine generation: a version starting with "2" gives 2.x,
    // and a failed probe leaves Jet 3.x.
    bool jet3 = true;
    dao::ErrorNumberOf([&] {
        dao::Database old = workspace.OpenDatabase(path, false, true);
        jet3 = !old.Version().startsWith(QLatin1Char('2'));
        old.Close();
    });
    ArticleDatabaseSwitches switches;
    switches.useJet3 = jet3;
    if (CreateArticleDatabase(startup::GetFolderPart(outcome.tempPath), startup::GetFileNamePart(outcome.tempPath),
                              switches)) {
        outcome.failed = RebuildOutcome::Failure::Create;
        return outcome;
    }
    dao::Error error(0, QString());
    const int failed = dao::ErrorNumberOf(
        [&] {
            dao::Database old = workspace.OpenDatabase(path, false, true);
            dao::Database rebuilt = workspace.OpenDatabase(outcome.tempPath);
            dao::Recordset from = old.OpenRecordset(QStringLiteral("Articles"), dao::dbOpenTable);
            dao::Recordset to = rebuilt.OpenRecordset(QStringLiteral("Articles"), dao::dbOpenTable);
            const int total = int(from.RecordCount());
            int copied = 0;
            InTransaction(workspace, [&] {
                for (; !from.EOF_(); from.MoveNext(), ++copied) {
                    if (copied % ProgressEvery == 0 && progress)
                        progress(copied, total);
                    to.AddNew();
                    // Fields are matched by position, not name, so the first 14 must stand in the
                    // same order in both layouts. Fields after them are not set here.
                    for (int field = 0; field < CopiedFields; ++field)
                        to.Fields(field).setValue(from.Fields(field).Value());
                    to.Update();
                }
            });
            if (progress)
                progress(total, total);
            to.Close();
            from.Close();
            rebuilt.Close();
            old.Close();
        },
        &error);
    if (failed != 0) {
        outcome.failed = RebuildOutcome::Failure::Copy;
        outcome.errorNumber = failed;
        outcome.description = error.Description();
        return outcome;
    }
    // The swap: the base goes aside, the new file takes its name; a failure puts the base back.
    const QString renamed = SideName(path, ".RNM");
    // QFile::rename does not overwrite, so a leftover .RNM file would block the first step of the
    // swap.
    QFile::remove(renamed);
    if (!QFile::rename(path, renamed)) {
        outcome.failed = RebuildOutcome::Failure::Swap;
        return outcome;
    }
    if (!QFile::rename(outcome.tempPath, path)) {
        QFile::rename(renamed, path);
        outcome.failed = RebuildOutcome::Failure::Swap;
        return outcome;
    }
    // The former base is deleted only once the new file bears its name.
    QFile::remove(renamed);
    return outcome;
}

} // namespace database
