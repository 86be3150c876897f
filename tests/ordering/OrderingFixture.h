// Estimate files for the ordering tests, written through the program's own writers: an
// estimate database (.DEV) and an archive (.DVZ) with the tasks and lines the tests need.
#pragma once

#include "TestSupport.h"

#include "database/EstimateDatabase.h"
#include "estimatefile/EstimateArchives.h"
#include "platform/dao/Dao.h"
#include "startup/Globals.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

namespace orderingtest {

// One WordProc row for MakeDatabase. The place of a spec in its vector gives the screen position,
// so reordering specs reorders the estimate.
struct TaskSpec {
    // Stored as WPRIndex and, for the task's lines, as TaskIndex: the only link between the two
    // tables here.
    QString key;
    bool minute = true;
    double internalQuantity = 1;
    bool header = true; // the minute's line 0
};

// One Minute row. Nothing checks that its key belongs to a task or that numbers follow on, so a
// test can write gaps. Number 0 is left to the row that TaskSpec::header adds.
struct LineSpec {
    QString key;
    int number;
    QString description;
    double quantity;
    QString supplier = {};
    QString reference = {};
    QString family = {};
    double price = 0;
    double totalSupply = 0;
    double lineSellingPrice = 0;
    // The specs are filled by position, so this order matters: a row ending "6, 0, 2.4" has a
    // selling price of 6, nothing forced and 2.4 calculated.
    double forced = 0;     // FreeDouble2
    double calculated = 0; // FreeDouble1
};

inline const QString Root = QStringLiteral("0100000000000000");

class OrderingFixture : public testing::Test {
protected:
    void SetUp() override
    {
        startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
        // TempFolder ends with a slash and CacheRoot does not. Only the temporary folder is
        // created here.
        startup::G().TempFolder = testsupport::Home() + "Temp/";
        startup::G().CacheRoot = testsupport::Home() + "Cache";
        QDir().mkpath(startup::G().TempFolder);
    }

    // "<folder>/<name>.DEV" holding `tasks` in screen order and `lines` with their headers.
    static QString MakeDatabase(const QString& folder, const QString& name, const std::vector<TaskSpec>& tasks,
                                const std::vector<LineSpec>& lines, bool wrongPrices = false)
    {
        QDir().mkpath(testsupport::Home() + folder);
        const QString path = testsupport::Home() + folder + "/" + name + ".DEV";
        database::CreateEstimateDatabase(path, true, false, false);
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        // Whatever rows the creation put in these tables go, so the file holds the given tasks and
        // lines alone.
        db.Execute("DELETE FROM WordProc");
        db.Execute("DELETE FROM Minute");
        db.Execute("UPDATE OptionsTable SET OptionValue = ? WHERE OptionLabel = 'GPVIsWrong'", {wrongPrices ? -1 : 0});
        // Counts all tasks, minutes or not: in "Nord" the root is 0, t1 is 1 and the last task,
        // t5, is 6.
        int position = 0;
        for (const TaskSpec& t : tasks) {
            db.Execute("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRIsAMinute, WPRInternalQuantity) "
                       "VALUES (?, ?, ?, ?)",
                       {t.key, position++, t.minute ? -1 : 0, t.internalQuantity});
            if (t.header)
                db.Execute("INSERT INTO Minute (TaskIndex, LineNumber) VALUES (?, 0)", {t.key});
        }
        // Values bind by position, so a column added here needs its placeholder and its value at
        // the same rank. Unit is the same for all lines.
        for (const LineSpec& l : lines)
            db.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description, Quantity, Supplier, Reference, "
                       "Familly, PricePerUnit, TotalSupply, LineSellingPrice, FreeDouble2, FreeDouble1, Unit) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'U')",
                       {l.key, l.number, l.description, l.quantity, l.supplier, l.reference, l.family, l.price,
                        l.totalSupply, l.lineSellingPrice, l.forced, l.calculated});
        // Closed before the path is handed out, since MakeArchive packs this file next.
        db.Close();
        return path;
    }

    // The same packed as "<folder>/<name>.DVZ" by the program's archiver.
    static QString MakeArchive(const QString& folder, const QString& name, const std::vector<TaskSpec>& tasks,
                               const std::vector<LineSpec>& lines)
    {
        const QString database = MakeDatabase(folder, name, tasks, lines);
        // EXPECT and not ASSERT, which cannot be used in a function returning a value: after a
        // failure the path is still returned.
        EXPECT_EQ(estimatefile::PackOrUnpackEstimate(database, QString(), QString()), "");
        const QString archive = QFileInfo(database).absolutePath() + "/" + name + ".DVZ";
        EXPECT_TRUE(QFileInfo::exists(archive));
        return archive;
    }

    // Two estimates: a database whose minutes hold text lines, a group line, an unpriced
    // line and tasks the build passes over, and an archive of two lines.
    void MakeJobs()
    {
        // The ff key sorts after t5 but stands before it on screen, so reading by key and reading
        // by position give different orders.
        const QString t1 = "0101000000000000", t2 = "0102000000000000", t3 = "0103000000000000",
                      t4 = "0104000000000000", ff = "FF00000000000000", t5 = "0105000000000000";
        // Put in the family column, these program texts are what makes a row a text line or a
        // group line.
        const QString text = startup::Text(6314), group = startup::Text(4780);
        north = MakeDatabase("jobs", "Nord",
                             {{Root, false}, {t1, true, 3}, {t2, true, 2}, {t3, false, 2}, {t4, true, 2, false},
                              {ff, true, 1}, {t5, true, 1}},
                             {
                                 {t1, 1, "Gaine ICTA 20", 2.5, "Rexel", "ICTA20", "GAINE", 1.2, 3, 6, 0, 2.4},
                                 {t1, 2, "Tableau", 0, "", "", text},
                                 {t1, 3, "équipé", 0, "", "", text},
                                 {t1, 4, "Coffret", 1, "", "", group, 100, 100, 150, 150, 140},
                                 {t1, 5, "Note", 0},
                                 {t1, 6, "Prise sans prix", 1, "rexel", "PC16", "PRISE", 999999999.99,
                                  999999999.99, 999999999.99, 0, 0},
                                 {t2, 2, "Sans ligne 1", 4, "Rexel"},
                                 {t3, 1, "Pas une minute", 4, "Rexel"},
                                 {t4, 1, "Sans en-tête", 4, "Rexel"},
                                 {ff, 1, "Après FF", 4, "Rexel"},
                                 {t5, 1, "Après FF aussi", 4, "Rexel"},
                             });
        // Shares its first article with "Nord" but spells the supplier in capitals. Its forced
        // price is -1 and the line still sells at the calculated one: 10 x 2.4 = 24.
        south = MakeArchive("jobs", "Sud", {{Root, false}, {t1, true, 2}},
                            {
                                {t1, 1, "Gaine ICTA 20", 10, "REXEL", "ICTA20", "GAINE", 1.2, 12, 24, -1, 2.4},
                                {t1, 2, "Disjoncteur", 1, "Schneider", "DJ10", "PROTECTION", 20, 20, 25, 25, 24},
                            });
    }

    // Paths of the .DEV and the .DVZ, empty until MakeJobs has run.
    QString north, south;
};

} // namespace orderingtest
