#include "TestSupport.h"

#include "database/BufferDatabase.h"
#include "database/EstimateDatabase.h"
#include "estimate/minute/Globals.h"
#include "estimate/minute/Glossary.h"
#include "estimate/minute/GlossaryEntries.h"
#include "estimate/minute/MinuteClipboard.h"
#include "estimate/minute/MinuteFieldDictionary.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace minute;

namespace {

const QString GlossaryTask = QStringLiteral("0101000000000000");

TEST(GlossaryEntries, WrittenEntriesAreListedReadAndDeleted)
{
    BuildMinuteFieldTable();
    startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
    startup::G().UserSettingsFolder = testsupport::Home();
    dao::Database estimate =
        dao::DBEngine::CreateDatabase(testsupport::Home() + QStringLiteral("glossary.DEV"), dao::dbLangGeneral);
    database::BuildEstimateTables(estimate, true, false);
    dao::Database buffer = database::OpenBufferDatabase();
    for (int line = 0; line <= 4; ++line) {
        AddEmptyMinuteLine(estimate, GlossaryTask, line);
        estimate.Execute(QStringLiteral("UPDATE Minute SET Description = ?, Reference = ? WHERE TaskIndex = ? AND "
                                        "LineNumber = ?"),
                         {QStringLiteral("G%1").arg(line), QStringLiteral("R%1").arg(line), GlossaryTask, line});
    }
    EXPECT_TRUE(ListGlossaryEntries(buffer).empty()); // a new buffer's image lines are empty

    EXPECT_EQ(WriteGlossaryEntry(estimate, buffer, GlossaryTask, 2, 3, 5, false, false), 2);
    EXPECT_EQ(WriteGlossaryEntry(estimate, buffer, GlossaryTask, 4, 4, 250, false, false), 1); // a code above 100
    const std::vector<GlossaryEntry> entries = ListGlossaryEntries(buffer);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Code, 5);
    EXPECT_EQ(entries[0].Description, QStringLiteral("G2"));
    EXPECT_EQ(entries[0].Reference, QStringLiteral("R2"));
    EXPECT_EQ(entries[1].Code, 250);
    EXPECT_EQ(GlossaryEntryKey(5), QStringLiteral("GLOSSARY-----005"));
    EXPECT_EQ(GlossaryReadKey(buffer, 5), GlossaryEntryKey(5));
    EXPECT_EQ(BufferBlockSize(buffer, GlossaryEntryKey(5)), 2);

    // An entry kept under the older key is read from there.
    AddEmptyMinuteLine(buffer, OlderGlossaryEntryKey(7), 1);
    EXPECT_EQ(OlderGlossaryEntryKey(7), QStringLiteral("GLOSSARY------07"));
    EXPECT_EQ(GlossaryReadKey(buffer, 7), OlderGlossaryEntryKey(7));
    EXPECT_EQ(GlossaryReadKey(buffer, 8), QString());

    // Read back into the minute at line 1: the entry's lines with the task's key.
    EXPECT_EQ(PasteBufferLines(buffer, estimate, GlossaryReadKey(buffer, 5), GlossaryTask, 1), 2);
    dao::Recordset r =
        estimate.OpenRecordset(QStringLiteral("SELECT Description FROM Minute WHERE TaskIndex = ? ORDER BY LineNumber"),
                               {GlossaryTask}, dao::dbOpenSnapshot);
    QStringList descriptions;
    for (; !r.EOF_(); r.MoveNext())
        descriptions << r(0).Value().toString();
    EXPECT_EQ(descriptions, (QStringList{"G0", "G2", "G3", "G1", "G2", "G3", "G4"}));

    DeleteGlossaryEntry(buffer, 5);
    DeleteGlossaryEntry(buffer, 7);
    EXPECT_EQ(ListGlossaryEntries(buffer).size(), 1u);
    EXPECT_EQ(GlossaryReadKey(buffer, 5), QString());
    EXPECT_EQ(GlossaryReadKey(buffer, 7), QString());
    buffer.Close();
}

// A click on a column heading sorts the list by it (entries with a title first, then the
// free codes); the search box follows the sorted column; a deleted entry keeps its row.
TEST(GlossaryWindow, HeadingsSortTheListAndTheSearchFollowsTheSortedColumn)
{
    BuildMinuteFieldTable();
    startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
    startup::G().UserSettingsFolder = testsupport::Home();
    dao::Database buffer = database::OpenBufferDatabase();
    const std::pair<int, const char*> titles[] = {{5, "Zinc"}, {7, "alu"}, {12, "Beton"}};
    const char* references[] = {"B", "C", "A"};
    for (std::size_t i = 0; i < std::size(titles); ++i)
        buffer.Execute(QStringLiteral("UPDATE Minute SET Description = ?, Reference = ? WHERE TaskIndex = ? AND "
                                      "LineNumber = ?"),
                       {QString::fromLatin1(titles[i].second), QString::fromLatin1(references[i]),
                        QString::fromLatin1(database::kGlossaryImageKey), titles[i].first});
    minute::G().GlossarySortMode = 7; // out of range: back to the code order
    startup::G().DialogParam3 = QStringLiteral("WRITE");
    Glossary dialog(buffer);
    dialog.show();
    EXPECT_EQ(minute::G().GlossarySortMode, GlossaryByCode);
    QTableWidget& list = *dialog.F1Book1;
    auto column = [&](int col, int rows) {
        QStringList texts;
        for (int row = 0; row < rows; ++row)
            texts << list.item(row, col)->text();
        return texts;
    };
    EXPECT_EQ(list.item(11, 1)->text(), QStringLiteral("Beton"));
    QTest::keyClicks(dialog.Text1, QStringLiteral("12"));
    EXPECT_EQ(list.currentRow(), 11);

    QHeaderView& heading = *list.horizontalHeader();
    auto clickHeading = [&](int col) {
        QTest::mouseClick(heading.viewport(), Qt::LeftButton, {},
                          QPoint(heading.sectionViewportPosition(col) + 5, heading.height() / 2));
    };
    clickHeading(1);
    EXPECT_EQ(minute::G().GlossarySortMode, GlossaryByDescription);
    EXPECT_EQ(column(1, 4), (QStringList{"alu", "Beton", "Zinc", ""}));
    EXPECT_EQ(column(0, 6), (QStringList{"007", "012", "005", "001", "002", "003"}));
    EXPECT_EQ(list.item(0, 1)->background().color(), QColor(255, 223, 192));
    EXPECT_NE(list.item(0, 0)->background().color(), QColor(255, 223, 192));
    dialog.Text1->clear();
    QTest::keyClicks(dialog.Text1, QStringLiteral("zi"));
    EXPECT_EQ(list.currentRow(), 2);
    QTest::keyClicks(dialog.Text1, QStringLiteral("q")); // no title begins with "ziq"
    EXPECT_EQ(list.currentRow(), 2);

    clickHeading(2);
    EXPECT_EQ(column(0, 4), (QStringList{"012", "005", "007", "001"}));
    // Deleting the entry of the first row leaves its code listed without text.
    list.selectRow(0);
    QTest::mouseClick(dialog.Command[1], Qt::LeftButton);
    EXPECT_EQ(column(0, 2), (QStringList{"012", "005"}));
    EXPECT_EQ(list.item(0, 1)->text(), QString());
    EXPECT_EQ(ListGlossaryEntries(buffer).size(), 2u);
    list.selectRow(1);
    QTest::mouseClick(dialog.Command[0], Qt::LeftButton);
    EXPECT_EQ(startup::G().DialogParam4, QStringLiteral("005"));

    // The order is kept for the next use.
    Glossary again(buffer);
    EXPECT_EQ(minute::G().GlossarySortMode, GlossaryByReference);
    EXPECT_EQ(again.F1Book1->item(0, 0)->text(), QStringLiteral("005"));
    startup::G().DialogParam3.clear();
    startup::G().DialogParam4.clear();
    minute::ResetGlobals();
    buffer.Close();
}

} // namespace
