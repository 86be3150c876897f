/*
 * Checks the names an estimate's files get from the one name the user gave, and the switch from a
 * plain database to its archive. EstimateFiles::Of works out the kind and paths; WithWorkingCopy
 * and AsArchive give a further value, leaving the first one usable. The first test needs no
 * estimate on disk, while the second creates one archive because AsArchive looks for an existing
 * file.
 */
#include "TestSupport.h"

#include "estimatefile/EstimateArchives.h"
#include "estimatefile/EstimateFiles.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTime>

#include <gtest/gtest.h>

using namespace estimatefile;
using startup::Text;
using testsupport::Home;

namespace {

TEST(EstimateFiles, NamesEachFileOfAnEstimateFromTheUserFileAsItIsNamed)
{
    startup::G().CacheRoot = Home() + "Cache";
    const QString cache = Home() + "Cache/CacheTRV/";
    const QString j = Home() + "jobs/";
    struct Case {
        QString named;
        EstimateKind kind;
        QString user;        // trimmed, case kept
        QString base;        // of every copy in the cache folders
        QString replacement; // beside the user's file; empty: not checked
    };
    // The last extension alone decides the kind: .dvz in any case is an archive, and everything
    // else here, even .zip or no extension, is a database. Only that extension is cut from the
    // base, so Devis.DVZ.DEV gives Devis.DVZ and the dot in v2.1 survives.
    const Case cases[] = {
        {j + "Devis.DVZ", EstimateKind::Archive, j + "Devis.DVZ", "Devis", j + "Devis.trt"},
        {j + "devis.dvz", EstimateKind::Archive, j + "devis.dvz", "devis", j + "devis.trt"},
        {j + "Devis.Dvz", EstimateKind::Archive, j + "Devis.Dvz", "Devis", j + "Devis.trt"},
        {j + "Devis.DEV", EstimateKind::Database, j + "Devis.DEV", "Devis", j + "Devis.trt"},
        {" " + j + "Devis.dev\t", EstimateKind::Database, j + "Devis.dev", "Devis", j + "Devis.trt"},
        {j + "Chantier v2.1 Mairie.dvz", EstimateKind::Archive, j + "Chantier v2.1 Mairie.dvz", "Chantier v2.1 Mairie",
         j + "Chantier v2.1 Mairie.trt"},
        {j + "Élagage été {PAUL}.DVZ", EstimateKind::Archive, j + "Élagage été {PAUL}.DVZ", "Élagage été {PAUL}",
         j + "Élagage été {PAUL}.trt"},
        {j + "Devis.DVZ.DEV", EstimateKind::Database, j + "Devis.DVZ.DEV", "Devis.DVZ", j + "Devis.DVZ.trt"},
        {j + "Sans extension", EstimateKind::Database, j + "Sans extension", "Sans extension", {}},
        {j + "Devis.zip", EstimateKind::Database, j + "Devis.zip", "Devis", {}},
    };
    const QDateTime when(QDate(2026, 12, 15), QTime(1, 15, 21));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named.toStdString());
        const EstimateFiles files = EstimateFiles::Of(c.named);
        EXPECT_EQ(files.Kind(), c.kind);
        EXPECT_EQ(files.UserFile(), c.user);
        EXPECT_EQ(files.CacheCopy(), cache + c.base + ".DEV");
        // The suffix is the time in seconds since midnight, rounded: 3600 + 900 + 21.6 = 4521.6
        // gives 4522.
        EXPECT_EQ(files.NewWorkingCopy(QTime(1, 15, 21, 600)), cache + c.base + "~4522.dev");
        // The recovery copy keeps the user's extension in upper case, so a name without one ends
        // in a bare dot.
        EXPECT_EQ(files.RecoveryCopy(when), Home() + "Cache/RecoverTRV/" + c.base + " " + Text(2519) +
                                                " 15-12-2026,01-15-21." + QFileInfo(c.user).suffix().toUpper());
        // The last-save copy ends in .dvz even when the user's file is a plain database.
        EXPECT_EQ(files.LastSaveArchive(when),
                  Home() + "Cache/LastSaveTRV/" + c.base + " " + Text(5904) + " 15-12-2026 01.15.21.dvz");
        if (!c.replacement.isEmpty()) {
            EXPECT_EQ(files.Replacement(), c.replacement);
        }
        // An archive has its record at a separate path; a plain database is its own record.
        EXPECT_EQ(files.Record(), c.kind == EstimateKind::Archive ? ArchiveRecordPath(c.user) : c.user);

        // No working copy until the open makes one; then the window works on it.
        EXPECT_FALSE(files.WorkedOnAsCopy());
        EXPECT_EQ(files.Database(), c.user);
        const EstimateFiles open = files.WithWorkingCopy(cache + c.base + "~4522.dev");
        EXPECT_TRUE(open.WorkedOnAsCopy());
        EXPECT_EQ(open.Database(), cache + c.base + "~4522.dev");
        EXPECT_EQ(open.UserFile(), c.user);
        // Naming the user's own file as the working copy does not count as working on a copy.
        EXPECT_FALSE(files.WithWorkingCopy(c.user).WorkedOnAsCopy());
        // The dated copy keeps the whole file name, extension included, before the date: Devis.DVZ
        // leads to a name that starts with Devis.DVZ and ends in .DEV.
        EXPECT_EQ(open.DatedCopy(false, when), cache + QFileInfo(c.user).fileName() + " " + Text(486) +
                                                   " 15-12-26 " + Text(765) + " 01-15-21).DEV");
    }
}

TEST(EstimateFiles, APlainDatabaseSavedAsItsArchiveTakesTheArchiveBesideIt)
{
    const QString j = Home() + "jobs/";
    QDir().mkpath(j);
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(j + "Existing.dVz").open(QIODevice::WriteOnly);
    struct Case {
        QString database, archive;
    };
    // Without an archive on disk the extension follows the case of the database's: .DEV gives
    // .DVZ, .dev gives .dvz.
    const Case cases[] = {
        {j + "Devis.DEV", j + "Devis.DVZ"},
        {j + "devis.dev", j + "devis.dvz"},
        {j + "Chantier v2.1.DEV", j + "Chantier v2.1.DVZ"},
        {j + "Existing.DEV", j + "Existing.dVz"}, // the file on disk, as it is named
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.database.toStdString());
        // The working copy is set before the switch to show that AsArchive carries it over.
        const EstimateFiles archive = EstimateFiles::Of(c.database).WithWorkingCopy(j + "w~1.dev").AsArchive();
        EXPECT_EQ(archive.Kind(), EstimateKind::Archive);
        EXPECT_EQ(archive.UserFile(), c.archive);
        EXPECT_EQ(archive.WorkingCopy(), j + "w~1.dev");
    }
}

} // namespace
