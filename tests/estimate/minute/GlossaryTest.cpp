/*
 * Checks the glossary of reusable minute lines at three levels: the entry functions on plain
 * databases, the Glossary window over the shared buffer, and the .glo files saved, switched and
 * deleted through that window. In the buffer an entry's title stands under kGlossaryImageKey with
 * its code as line number, while its own lines stand under a key made from the code. The window
 * tests pass their input and results through globals such as BufferDatabase, DialogParam3 and
 * DialogParam4, so they set these before building a window and reset them at the end. The last
 * test covers the separate anomaly dialog, which answers through DialogReply and a set of flags.
 */
#include "TestSupport.h"

#include "database/BufferDatabase.h"
#include "database/EstimateDatabase.h"
#include "database/Globals.h"
#include "estimate/minute/Globals.h"
#include "estimate/minute/Glossary.h"
#include "estimate/minute/GlossaryEntries.h"
#include "estimate/minute/GlossaryFiles.h"
#include "estimate/minute/MinuteClipboard.h"
#include "startup/MinuteFieldDictionary.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "estimate/minute/TroubleShootings.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MainSettings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace minute;

namespace {

// A task key has 16 characters, as the glossary entry keys do, because both are stored in
// TaskIndex.
const QString GlossaryTask = QStringLiteral("0101000000000000");

TEST(GlossaryEntries, WrittenEntriesAreListedReadAndDeleted)
{
    startup::BuildMinuteFieldTable();
    startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
    startup::G().UserSettingsFolder = testsupport::Home();
    dao::Database estimate =
        dao::DBEngine::CreateDatabase(testsupport::Home() + QStringLiteral("glossary.DEV"), dao::dbLangGeneral);
    database::BuildEstimateTables(estimate, true, false);
    dao::Database buffer = database::OpenBufferDatabase();
    // Five lines, G0 to G4 with references R0 to R4, so that a copied line can be recognised by
    // its text.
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
    // The code is filled up to three digits. The older key has two digits and one more dash, so
    // both forms are 16 characters long.
    EXPECT_EQ(GlossaryEntryKey(5), QStringLiteral("GLOSSARY-----005"));
    EXPECT_EQ(GlossaryReadKey(buffer, 5), GlossaryEntryKey(5));
    EXPECT_EQ(BufferBlockSize(buffer, GlossaryEntryKey(5)), 2);

    // An entry kept under the older key is read from there.
    AddEmptyMinuteLine(buffer, OlderGlossaryEntryKey(7), 1);
    EXPECT_EQ(OlderGlossaryEntryKey(7), QStringLiteral("GLOSSARY------07"));
    // Code 7 has no lines under the newer key, so the older one is returned. Code 8 has lines
    // under neither and gives an empty key.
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

    // Entry 5 lies under the newer key and entry 7 under the older one, so deleting has to cover
    // both. Only entry 250 is left in the list.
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
    startup::BuildMinuteFieldTable();
    startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
    startup::G().UserSettingsFolder = testsupport::Home();
    dao::Database& buffer = database::G().BufferDatabase;
    buffer = database::OpenBufferDatabase();
    // The values are chosen so that each sort gives another order: 5, 7, 12 by code, 7, 12, 5 by
    // description and 12, 5, 7 by reference.
    const std::pair<int, const char*> titles[] = {{5, "Zinc"}, {7, "alu"}, {12, "Beton"}};
    const char* references[] = {"B", "C", "A"};
    // Only the title lines are filled. That is enough for an entry to be listed, even without
    // lines of its own.
    for (std::size_t i = 0; i < std::size(titles); ++i)
        buffer.Execute(QStringLiteral("UPDATE Minute SET Description = ?, Reference = ? WHERE TaskIndex = ? AND "
                                      "LineNumber = ?"),
                       {QString::fromLatin1(titles[i].second), QString::fromLatin1(references[i]),
                        QString::fromLatin1(database::kGlossaryImageKey), titles[i].first});
    minute::G().GlossarySortMode = 7; // out of range: back to the code order
    startup::G().DialogParam3 = QStringLiteral("WRITE");
    Glossary dialog;
    dialog.show();
    EXPECT_EQ(minute::G().GlossarySortMode, GlossaryByCode);
    QTableWidget& list = *dialog.F1Book1;
    auto column = [&](int col, int rows) {
        QStringList texts;
        for (int row = 0; row < rows; ++row)
            texts << list.item(row, col)->text();
        return texts;
    };
    // Codes count from 1 and rows from 0, so in code order code 12 is on row 11.
    EXPECT_EQ(list.item(11, 1)->text(), QStringLiteral("Beton"));
    QTest::keyClicks(dialog.Text1, QStringLiteral("12"));
    EXPECT_EQ(list.currentRow(), 11);

    QHeaderView& heading = *list.horizontalHeader();
    // The heading receives its clicks through its viewport. The point is five pixels inside the
    // section's left edge, at half the heading's height.
    auto clickHeading = [&](int col) {
        QTest::mouseClick(heading.viewport(), Qt::LeftButton, {},
                          QPoint(heading.sectionViewportPosition(col) + 5, heading.height() / 2));
    };
    clickHeading(1);
    EXPECT_EQ(minute::G().GlossarySortMode, GlossaryByDescription);
    // "alu" comes before "Beton", so the sort ignores case; by character code the capital B would
    // come first. The free codes follow in code order.
    EXPECT_EQ(column(1, 4), (QStringList{"alu", "Beton", "Zinc", ""}));
    EXPECT_EQ(column(0, 6), (QStringList{"007", "012", "005", "001", "002", "003"}));
    // The coloured background marks the sorted column only.
    EXPECT_EQ(list.item(0, 1)->background().color(), QColor(255, 223, 192));
    EXPECT_NE(list.item(0, 0)->background().color(), QColor(255, 223, 192));
    dialog.Text1->clear();
    // The list is now sorted by description, so the typed text is matched against the titles,
    // again without regard to case: "zi" finds "Zinc" on row 2.
    QTest::keyClicks(dialog.Text1, QStringLiteral("zi"));
    EXPECT_EQ(list.currentRow(), 2);
    QTest::keyClicks(dialog.Text1, QStringLiteral("q")); // no title begins with "ziq"
    EXPECT_EQ(list.currentRow(), 2);

    clickHeading(2);
    EXPECT_EQ(column(0, 4), (QStringList{"012", "005", "007", "001"}));
    // Deleting the entry of the first row leaves its code listed without text.
    list.selectRow(0);
    QTest::mouseClick(dialog.Command[1], Qt::LeftButton);
    // The list isn't sorted again after the deletion. Code 012 keeps row 0 although its reference
    // is gone, and 005 is still on row 1 for the choice below.
    EXPECT_EQ(column(0, 2), (QStringList{"012", "005"}));
    EXPECT_EQ(list.item(0, 1)->text(), QString());
    EXPECT_EQ(ListGlossaryEntries(buffer).size(), 2u);
    list.selectRow(1);
    QTest::mouseClick(dialog.Command[0], Qt::LeftButton);
    // The first button hands the code of the selected row back to the caller as three digits.
    EXPECT_EQ(startup::G().DialogParam4, QStringLiteral("005"));

    // The order is kept for the next use.
    Glossary again;
    EXPECT_EQ(minute::G().GlossarySortMode, GlossaryByReference);
    // A new window sorts afresh. Entry 12 no longer has a reference, so entry 5 with "B" now comes
    // first.
    EXPECT_EQ(again.F1Book1->item(0, 0)->text(), QStringLiteral("005"));
    // These globals outlive the test and would otherwise reach the next window that is built.
    startup::G().DialogParam3.clear();
    startup::G().DialogParam4.clear();
    minute::ResetGlobals();
    buffer.Close();
    buffer = {};
}

// The glossary files of the settings folder through the window: saved under a
// new name, switched (the current one saved first, the old buffer kept in
// GLBUFFER.OLD), refused when unusable, deleted.
class GlossaryFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        startup::BuildMinuteFieldTable();
        startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
        startup::G().UserSettingsFolder = testsupport::Home();
        // Each test starts without a current glossary file, so the name has to come from a save or
        // a switch made in the test.
        startup::G().GlossaryFileName.clear();
        database::G().BufferDatabase = database::OpenBufferDatabase();
        startup::G().DialogParam3 = QStringLiteral("READ");
    }
    void TearDown() override
    {
        // The buffer is a global, so it is closed and its handle emptied before the next SetUp
        // opens it again.
        database::G().BufferDatabase.Close();
        database::G().BufferDatabase = {};
        startup::G().DialogParam3.clear();
        startup::G().GlossaryFileName.clear();
        minute::ResetGlobals();
    }
    // Writes the title straight into the buffer, past the window. Neither the window's list nor
    // GlossaryIsModified changes through this.
    static void SetTitle(int code, const QString& title)
    {
        database::G().BufferDatabase.Execute(
            QStringLiteral("UPDATE Minute SET Description = ? WHERE TaskIndex = ? AND LineNumber = ?"),
            {title, QString::fromLatin1(database::kGlossaryImageKey), code});
    }
    static QStringList Titles(const dao::Database& buffer)
    {
        QStringList titles;
        for (const GlossaryEntry& entry : ListGlossaryEntries(buffer))
            titles << QStringLiteral("%1 %2").arg(entry.Code).arg(entry.Description);
        return titles;
    }
    // Opens the file shared and read-only, and closes it before returning so that the window can
    // replace or delete it later.
    static QStringList TitlesOfFile(const QString& path)
    {
        dao::Database file = startup::G().TheWorkspace.OpenDatabase(path, false, true);
        const QStringList titles = Titles(file);
        file.Close();
        return titles;
    }
    // setCurrentIndex alone doesn't send activated(), which Qt keeps for a choice made by the
    // user, so the signal is emitted by hand. A failed ASSERT_GE leaves only this helper, and the
    // calling test goes on.
    static void PickFile(Glossary& dialog, const QString& name)
    {
        const int index = dialog.Combo1->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        dialog.Combo1->setCurrentIndex(index);
        Q_EMIT dialog.Combo1->activated(index);
    }
    const QString home = testsupport::Home();
};

TEST_F(GlossaryFiles, SavedSwitchedAndDeletedThroughTheWindow)
{
    SetTitle(5, QStringLiteral("Zinc"));
    Glossary dialog;
    EXPECT_EQ(dialog.Combo1->count(), 0);
    EXPECT_EQ(dialog.Combo1->currentIndex(), -1);
    // The name is given without an extension. The window adds ".glo" to the file but keeps the
    // bare name as the current glossary.
    testsupport::Ui().expectSaveFile(home + QStringLiteral("chantier"));
    dialog.Command1->click();
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("chantier.glo")));
    EXPECT_EQ(startup::G().GlossaryFileName, QStringLiteral("chantier"));
    EXPECT_EQ(dialog.Combo1->currentText(), QStringLiteral("Chantier")); // shown in proper case
    const QList<QByteArray> settings = testsupport::ReadFile(startup::MainSettingsFile()).split('\n');
    // The file must have at least 85 lines before index 84 may be read.
    ASSERT_GE(settings.size(), 85);
    EXPECT_EQ(settings[84].trimmed(), QByteArray("chantier")); // line 85 of the settings file

    // A second file without entry 5 but with entry 9.
    dialog.F1Book1->selectRow(4);
    // Row 4 holds code 5. Deleting through the window is what sets GlossaryIsModified, and the
    // save below clears it again.
    dialog.Command[1]->click();
    EXPECT_TRUE(minute::G().GlossaryIsModified);
    SetTitle(9, QStringLiteral("Beton"));
    // An extension that is already there isn't added a second time; the file is read back as
    // Autre.glo.
    testsupport::Ui().expectSaveFile(home + QStringLiteral("Autre.GLO"));
    dialog.Command1->click();
    EXPECT_FALSE(minute::G().GlossaryIsModified);
    EXPECT_EQ(TitlesOfFile(home + QStringLiteral("Autre.glo")), QStringList{"9 Beton"});
    EXPECT_EQ(TitlesOfFile(home + QStringLiteral("chantier.glo")), QStringList{"5 Zinc"});

    // Switching saves the modified current file first, then the picked file is the glossary.
    dialog.F1Book1->selectRow(8);
    // Entry 9, on row 8, is deleted but not yet saved. The switch must store this in Autre before
    // it loads the other file, which is why Autre is found empty afterwards.
    dialog.Command[1]->click();
    PickFile(dialog, QStringLiteral("Chantier"));
    EXPECT_EQ(Titles(database::G().BufferDatabase), QStringList{"5 Zinc"});
    EXPECT_EQ(dialog.F1Book1->item(4, 1)->text(), QStringLiteral("Zinc"));
    EXPECT_EQ(TitlesOfFile(home + QStringLiteral("Autre.glo")), QStringList{});
    EXPECT_EQ(startup::G().GlossaryFileName, QStringLiteral("chantier"));
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("GLBUFFER.OLD")));
    EXPECT_FALSE(minute::G().GlossaryIsModified);

    // A file that is no glossary, or one of the older layout, is refused before it replaces anything.
    testsupport::WriteFile(home + QStringLiteral("Abime.glo"), QByteArray("not a database"));
    {
        // This file opens as a database but has only a WordProc table, so it has to be refused for
        // its layout. It is closed at the end of the block, before the window tries to open it.
        dao::Database old = dao::DBEngine::CreateDatabase(home + QStringLiteral("Ancien.glo"), dao::dbLangGeneral);
        dao::TableDef table = old.CreateTableDef(QStringLiteral("WordProc"));
        table.Fields().Append(table.CreateField(QStringLiteral("TaskIndex"), dao::dbText, 16));
        old.TableDefs().Append(table);
        old.Close();
    }
    // The bytes are kept for comparison: a refused file must not lead to a new GLBUFFER.OLD.
    const QByteArray before = testsupport::ReadFile(home + QStringLiteral("GLBUFFER.OLD"));
    dialog.Combo1->clear(); // the files appeared after the window was filled
    testsupport::Ui().expectSaveFile({});
    dialog.Command1->click(); // a cancelled save refills nothing; the switch below lists them
    for (const char* name : {"Abime", "Ancien"}) {
        // A new window for each name lists the files in the folder again, including the two just
        // made.
        Glossary again;
        testsupport::Ui().expectBox(startup::Text(3364));
        PickFile(again, QString::fromLatin1(name));
        EXPECT_EQ(Titles(database::G().BufferDatabase), QStringList{"5 Zinc"}) << name;
        EXPECT_EQ(startup::G().GlossaryFileName, QStringLiteral("chantier"));
        // After the refusal the box goes back from the picked name to the file still in use.
        EXPECT_EQ(again.Combo1->currentText(), QStringLiteral("Chantier"));
    }
    EXPECT_EQ(testsupport::ReadFile(home + QStringLiteral("GLBUFFER.OLD")), before);

    // A save outside the settings folder is refused.
    QDir(home).mkpath(QStringLiteral("ailleurs"));
    testsupport::Ui().expectSaveFile(home + QStringLiteral("ailleurs/copie.glo"));
    testsupport::Ui().expectBox(startup::Text(6009));
    dialog.Command1->click();
    EXPECT_FALSE(QFile::exists(home + QStringLiteral("ailleurs/copie.glo")));

    // Deleting the current file leaves no current file; the next switch then asks before
    // unsaved entries are lost.
    testsupport::Ui().expectOpenFiles({home + QStringLiteral("chantier.glo")});
    // The confirmation follows the choice of file; only the Yes lets the file be deleted.
    testsupport::Ui().expectBox(startup::Text(2642), ui::vbYes);
    dialog.Command2->click();
    EXPECT_FALSE(QFile::exists(home + QStringLiteral("chantier.glo")));
    EXPECT_EQ(startup::G().GlossaryFileName, QString());
    EXPECT_EQ(dialog.Combo1->findText(QStringLiteral("Chantier")), -1);
    dialog.F1Book1->selectRow(4);
    dialog.Command[1]->click();
    // There is no current file to save the change in, so the window asks before replacing the
    // buffer. No keeps the unsaved buffer, the empty file name and the modified flag.
    testsupport::Ui().expectBox(startup::Text(1440), ui::vbNo);
    PickFile(dialog, QStringLiteral("Autre"));
    EXPECT_EQ(startup::G().GlossaryFileName, QString());
    EXPECT_TRUE(minute::G().GlossaryIsModified);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// The anomaly dialog shows the kept rules and stores the checked ones, with the
// open-task bit for the first button; cancel and the close box change nothing.
TEST(TroubleShootingsDialog, StoresTheCheckedRulesAndTheScope)
{
    struct Case {
        int button;
        int stored;
        const char* reply;
    };
    // Bit i of the flags belongs to Check1[i], so 35 = 1 + 2 + 32 checks boxes 0, 1 and 5.
    // Clearing box 1 and checking box 9 gives 1 + 32 + 512 = 545. Button 0 adds 2048 for the open
    // task, which makes 2593, button 1 stores 545, and button 2 leaves 35.
    for (const Case c : {Case{0, 1 | 32 | 512 | 2048, "OK"}, Case{1, 1 | 32 | 512, "OK"}, Case{2, 35, ""}}) {
        minute::G().MinuteAnomalySearchFlags = 35;
        startup::G().DialogReply.clear();
        TroubleShootings dialog;
        EXPECT_TRUE(dialog.Check1[0]->isChecked());
        EXPECT_TRUE(dialog.Check1[1]->isChecked());
        EXPECT_FALSE(dialog.Check1[2]->isChecked());
        EXPECT_TRUE(dialog.Check1[5]->isChecked());
        EXPECT_TRUE(dialog.Command1[1]->isDefault());
        dialog.Check1[1]->setChecked(false);
        dialog.Check1[9]->setChecked(true);
        dialog.show();
        // When the variable is set, the first case also saves a picture of the dialog. The value
        // is put directly before the file name, so a folder must end with its separator.
        if (const QByteArray keep = qgetenv("ZERADERU_DIALOG_SHOT"); !keep.isEmpty() && c.button == 0)
            dialog.grab().save(QString::fromLocal8Bit(keep) + QStringLiteral("TroubleShootings.png"));
        QTest::mouseClick(dialog.Command1[std::size_t(c.button)], Qt::LeftButton);
        EXPECT_EQ(minute::G().MinuteAnomalySearchFlags, c.stored) << c.button;
        EXPECT_EQ(startup::G().DialogReply, QLatin1String(c.reply)) << c.button;
    }
    // Nothing checked and the open task only: the open-task bit alone.
    TroubleShootings none;
    for (QCheckBox* box : none.Check1)
        box->setChecked(false);
    none.Command1[0]->click();
    EXPECT_EQ(minute::G().MinuteAnomalySearchFlags, 2048);
    startup::G().DialogReply.clear();
    // The dialog before this one changed both the reply and the flags, so both are put back first.
    // Only then can the checks show that closing the window leaves them alone.
    minute::G().MinuteAnomalySearchFlags = 35;
    TroubleShootings closed;
    closed.show();
    closed.close();
    EXPECT_EQ(startup::G().DialogReply, QString());
    EXPECT_EQ(minute::G().MinuteAnomalySearchFlags, 35);
    minute::ResetGlobals();
}

} // namespace
