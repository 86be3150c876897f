#include "TestSupport.h"

#include "database/BufferDatabase.h"
#include "database/EstimateDatabase.h"
#include "estimate/minute/GlossaryEntries.h"
#include "estimate/minute/MinuteClipboard.h"
#include "estimate/minute/MinuteFieldDictionary.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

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

} // namespace
