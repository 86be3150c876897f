/*
 * Checks that clearing calculation marks sets FreeDouble2 to 0 on the header lines (LineNumber 0)
 * of the Minute table, for one task or for the whole table. Each test builds a small Minute table
 * in a database of its own, calls MarkWorkbooksToBeCalculated and reads the marks back through
 * Marks. RecordsAffected tells how many rows the last call really wrote.
 */
#include "TestSupport.h"

#include "estimatefile/CalculationMarks.h"

#include <gtest/gtest.h>

#include <QMap>

using namespace estimatefile;

namespace {

// The calculation marks of the header lines by task key.
QMap<QString, double> Marks(const dao::Database& db)
{
    QMap<QString, double> marks;
    dao::Recordset lines = db.OpenRecordset(QStringLiteral("SELECT TaskIndex, FreeDouble2 FROM Minute WHERE "
                                                           "LineNumber = 0"));
    for (; !lines.EOF_(); lines.MoveNext())
        marks[lines(u"TaskIndex").Value().toString()] = lines(u"FreeDouble2").Value().toDouble();
    return marks;
}

TEST(CalculationMarks, MarkWorkbooksToBeCalculatedClearsOneTaskOrEveryHeaderLine)
{
    dao::Database db =
        dao::DBEngine::CreateDatabase(testsupport::Home() + QStringLiteral("marks.DEV"), dao::dbLangGeneral);
    db.Execute(QStringLiteral("CREATE TABLE Minute (TaskIndex TEXT, LineNumber INTEGER, FreeDouble2 DOUBLE)"));
    const QString first = QStringLiteral("0101000000000000");
    const QString second = QStringLiteral("0102000000000000");
    auto reset = [&] {
        db.Execute(QStringLiteral("DELETE FROM Minute"));
        for (const QString& key : {first, second})
            for (int line : {0, 1})
                db.Execute(QStringLiteral("INSERT INTO Minute VALUES (?, ?, 7)"), {key, line});
    };

    reset();
    MarkWorkbooksToBeCalculated(db, first.toLower()); // the key is compared in upper case
    EXPECT_EQ(Marks(db), (QMap<QString, double>{{first, 0}, {second, 7}}));
    dao::Recordset other = db.OpenRecordset(QStringLiteral("SELECT FreeDouble2 FROM Minute WHERE LineNumber = 1"));
    EXPECT_EQ(other(u"FreeDouble2").Value().toDouble(), 7); // lines other than the header keep theirs

    // An empty key and a key of 15 characters, one short of the full 16, both mean the whole
    // table: neither names a single task.
    for (const QString& all : {QString(), first.left(15)}) {
        reset();
        MarkWorkbooksToBeCalculated(db, all);
        EXPECT_EQ(Marks(db), (QMap<QString, double>{{first, 0}, {second, 0}})) << all.toStdString();
    }
}

TEST(CalculationMarks, MarkWorkbooksToBeCalculatedWritesOnlyTheMarksNotYetCleared)
{
    dao::Database db =
        dao::DBEngine::CreateDatabase(testsupport::Home() + QStringLiteral("cleared.DEV"), dao::dbLangGeneral);
    db.Execute(QStringLiteral("CREATE TABLE Minute (TaskIndex TEXT, LineNumber INTEGER, FreeDouble2 DOUBLE)"));
    const QString first = QStringLiteral("0101000000000000");
    const QString second = QStringLiteral("0102000000000000");
    const QString third = QStringLiteral("0103000000000000");
    db.Execute(QStringLiteral("INSERT INTO Minute VALUES (?, 0, 0), (?, 0, NULL), (?, 0, 7), (?, 1, 7)"),
               {first, second, third, third});

    MarkWorkbooksToBeCalculated(db);
    EXPECT_EQ(db.RecordsAffected(), 2); // the empty mark and the 7; the cleared one is left alone
    EXPECT_EQ(Marks(db), (QMap<QString, double>{{first, 0}, {second, 0}, {third, 0}}));
    dao::Recordset empty = db.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Minute WHERE FreeDouble2 IS NULL"));
    EXPECT_EQ(empty(0).Value().toInt(), 0);

    // Every mark cleared: a second pass over every minute, or over one, writes nothing.
    MarkWorkbooksToBeCalculated(db);
    EXPECT_EQ(db.RecordsAffected(), 0);
    MarkWorkbooksToBeCalculated(db, third);
    EXPECT_EQ(db.RecordsAffected(), 0);
}

} // namespace
