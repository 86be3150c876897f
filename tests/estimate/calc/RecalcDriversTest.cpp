/*
 * Checks that marking all tasks for recalculation reaches the open estimate, the buffer database
 * and the window. Each table holds a header line and one ordinary line, so marking an ordinary
 * line by mistake would show up. The buffer is a global handle and has to be set before the call.
 */
#include "TestSupport.h"

#include "database/Globals.h"
#include "estimate/calc/RecalcDrivers.h"
#include "startup/WindowServices.h"
#include "startup/WindowSlots.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace calc;

namespace {

// Stands in for an estimate window and counts the calls, so a repeated call within one marking
// would be seen.
struct RecordingWindow : QWidget, startup::EstimateWindowBase, startup::TaskRecordsService {
    int recordsMarked = 0;
    int saveAsked = 0;
    void WriteRecalcInAllWPRRecords() override { ++recordsMarked; }
    void SetNeedToSave() override { ++saveAsked; }
};

dao::Database MinuteBase(const QString& name)
{
    dao::Database db = dao::DBEngine::CreateDatabase(testsupport::Home() + name, dao::dbLangGeneral);
    db.Execute(QStringLiteral("CREATE TABLE Minute (TaskIndex TEXT, LineNumber INTEGER, Unit TEXT)"));
    for (int line : {0, 1})
        db.Execute(QStringLiteral("INSERT INTO Minute VALUES ('0101000000000000', ?, 'U')"), {line});
    return db;
}

// Ordered by line number, so the first text is the header's.
QStringList Units(const dao::Database& db)
{
    QStringList units;
    dao::Recordset lines = db.OpenRecordset(QStringLiteral("SELECT Unit FROM Minute ORDER BY LineNumber"));
    for (; !lines.EOF_(); lines.MoveNext())
        units << lines(u"Unit").Value().toString();
    return units;
}

TEST(RecalcDrivers, MarkAllTasksForRecalcMarksHeaderLinesOfEstimateAndBufferAndTheWindow)
{
    RecordingWindow window; // an estimate being opened: not the active window yet
    const dao::Database estimate = MinuteBase(QStringLiteral("estimate.DEV"));
    database::G().BufferDatabase = MinuteBase(QStringLiteral("GLBUFFER.TMP"));

    MarkAllTasksForRecalc(window, estimate);

    const QStringList marked = {QStringLiteral("RECALC!"), QStringLiteral("U")};
    EXPECT_EQ(Units(estimate), marked);
    EXPECT_EQ(Units(database::G().BufferDatabase), marked);
    EXPECT_EQ(window.recordsMarked, 1);
    EXPECT_EQ(window.saveAsked, 1);
    EXPECT_TRUE(window.GlobalPVIsWrong);

    // Without an open buffer the estimate is still marked.
    database::G().BufferDatabase.Close();
    // An empty handle replaces the closed one, leaving the global without a database.
    database::G().BufferDatabase = {};
    // Set back first, or the mark left by the first call would pass for the second's.
    estimate.Execute(QStringLiteral("UPDATE Minute SET Unit = 'U'"));
    MarkAllTasksForRecalc(window, estimate);
    EXPECT_EQ(Units(estimate), marked);
}

} // namespace
