/*
 * Drives the minute editor of the estimate window through its menu handlers, shortcut keys and
 * transfer entry point, then compares the database, the sheet or both with what the command should
 * leave. Most tests open one small estimate, place the cursor or select whole lines with standOn,
 * and run a command while a stub in database::G().RunModal plays the user. Message boxes are
 * announced with expectBox before the call that raises them. Tests that write to the database
 * behind an open minute call QuicklyRebindTheODBC so that the sheet reloads before anything is
 * looked up in it. Two plain tests at the end exercise dialogs on their own, without a window.
 */
#include "estimatewindow/Poste.h"

#include "database/BufferDatabase.h"
#include "database/FieldFiles.h"
#include "database/Globals.h"
#include "estimate/calc/AdjustQuantities.h"
#include "estimate/minute/FindTextInMinute.h"
#include "estimate/minute/Globals.h"
#include "estimate/minute/Glossary.h"
#include "estimate/minute/GlossaryEntries.h"
#include "estimate/minute/InsertDeleteLine.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "startup/MinuteFieldDictionary.h"
#include "estimate/minute/MinutePrint.h"
#include "estimate/minute/MinuteSearch.h"
#include "estimate/minute/TroubleShootings.h"
#include "estimate/tasks/TaskKeys.h"
#include "platform/printing/Printing.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "PosteFixture.h"
#include "startup/Globals.h"
#include "TestSupport.h"
#include "transfer/Globals.h"
#include "transfer/TransferFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace estimatewindow {
namespace {

using startup::G;
using startup::Text;

// Key of the task that MakeEditEstimate fills. Queries and sheet lookups go by this key together
// with the line number, because line numbers start again in each task.
const QString EditTask = QStringLiteral("0101010000000000");

// Task 1.1 with lines 1..8 described "L1".."L8"; every line of the other leaves is empty.
QString MakeEditEstimate()
{
    const QString path = tasks::test::MakeEstimate(QStringLiteral("MinuteEdit"), test::SmallTree);
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    // Clears the minutes of all tasks first, so the nine rows written below are the whole table
    // when the function returns and the exact line counts in the tests hold.
    db.Execute(QStringLiteral("DELETE FROM Minute"));
    for (int line = 0; line <= 8; ++line)
        db.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, TimeUnit, Supplier, "
                                  "Reference, Familly, UserDefinedField, DatabaseSource, FreeField, "
                                  "IndexForWholeMinute) VALUES (?, ?, ?, '', '', '', '', '', '', '', '', 0)"),
                   {EditTask, line, line ? QStringLiteral("L%1").arg(line) : QString()});
    // This connection is closed before the path is handed back, since the window under test then
    // opens the same file itself.
    db.Close();
    return path;
}

// Shared setup and lookups for the editing tests. Rows move with each insertion or deletion, so
// the helpers find a line again by key and number on each call and keep no row between steps.
class PosteMinuteEditTest : public test::PosteFixture {
protected:
    Poste& openMinute()
    {
        // The field table is built before the window opens, as the tests then ask the window's
        // column map where a field such as the description stands.
        startup::BuildMinuteFieldTable();
        Poste& w = open(MakeEditEstimate());
        // The minute shown here has to be the one of EditTask, because rowOf and descriptions look
        // for that key and no other.
        showMinuteOf(w, 2);
        return w;
    }
    // The dialog InsertDeleteLine answers with `typed` typed over its "1".
    void answerLineCount(const QString& typed)
    {
        // The stub stays installed until a test assigns another one, so it answers each later
        // dialog as well. Tests that expect no further dialog replace it with one that reports a
        // failure.
        database::G().RunModal = [this, typed](QDialog& dialog) {
            // The cast is to a reference, so a command that opens a different dialog throws
            // std::bad_cast and fails the test instead of typing into the wrong window.
            auto& lines = dynamic_cast<minute::InsertDeleteLine&>(dialog);
            captions_ << lines.windowTitle();
            // The dialog opens with its "1" selected, so the typed keys replace it: typing 3 gives
            // 3, not 13.
            QTest::keyClicks(lines.TextBox, typed);
            lines.Button[0]->click();
        };
    }
    int rowOf(Poste& w, int line)
    {
        // Scans the sheet and not the database, so a line that was stored but not displayed counts
        // as absent here.
        const sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
        for (int row = 1; row <= s.rowCount(); ++row)
            if (s.text(row, minute::TaskKeyColumn) == EditTask && s.number(row, minute::LineNumberSheetColumn) == line)
                return row;
        // Sheet rows are counted from 1, which leaves 0 free to mean that the line is not on the
        // sheet. Tests use this both ways: above 0 proves a line is shown, equal to 0 proves it is
        // gone.
        return 0;
    }
    // The descriptions of the task's lines 1.. as the database holds them.
    QStringList descriptions(Poste& w)
    {
        QStringList found;
        dao::Recordset r = w.WPRObject.OpenRecordset(QStringLiteral("SELECT Description FROM Minute WHERE TaskIndex "
                                                                    "= ? AND LineNumber > 0 ORDER BY LineNumber"),
                                                     {EditTask}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found << r(0).Value().toString();
        return found;
    }
    // Puts the cursor on the Description cell of `line`, or selects lines first..last whole.
    void standOn(Poste& w, int line, int last = 0)
    {
        sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
        const int row = rowOf(w, line);
        // A fatal assertion in a helper leaves the helper, not the calling test. The test then
        // carries on with the cursor where it was, so the first failure printed is the one to
        // read.
        ASSERT_GT(row, 0) << line;
        // The active cell is set before the selection. With last at 0 the step stops here, and the
        // commands then see one cell and ask for a count or act on the current line.
        s.setActiveCell(row, w.Minute.Map.GetTheColFromField(minute::SlotDescription));
        // The range runs from column 1 to the last column because the commands treat whole
        // selected rows as a choice of lines. standOn(w, 2, 3) therefore means two lines, and
        // standOn(w, 5, 5) means one whole line.
        if (last > 0)
            s.setSelection(sheet::Range{row, 1, rowOf(w, last), sheet::MaxCols});
    }
    // Titles of the count dialogs in the order they opened. Comparing the full list shows both
    // that the right dialog came up and that it came up once.
    QStringList captions_;
};

// Item 7 inserts before the current line and item 70 after it. The steps build on one another: 8
// lines, then 8 + 3 = 11, 11 + 2 = 13, 14 and 15.
TEST_F(PosteMinuteEditTest, InsertBeforeAsksTheCountOrTakesTheSelectedLines)
{
    Poste& w = openMinute();
    standOn(w, 5);
    answerLineCount(QStringLiteral("3"));
    w.MinuteView().MMnuEditItem_Click(7);
    EXPECT_EQ(captions_, QStringList{Text(3616)});
    EXPECT_EQ(descriptions(w), (QStringList{"L1", "L2", "L3", "L4", "", "", "", "L5", "L6", "L7", "L8"}));
    // The sheet shows the new lines and the minute is to be saved.
    EXPECT_EQ(w.MinuteView().MinuteBook().sheet(1).text(rowOf(w, 8),
                                                        w.Minute.Map.GetTheColFromField(minute::SlotDescription)),
              QStringLiteral("L5"));
    EXPECT_TRUE(w.NeedToSave);
    // Once the command is over the sheet must accept input again and the running flag must be
    // down, or the user could not go on editing.
    EXPECT_TRUE(w.F1Book1(2)->isEnabled());
    EXPECT_FALSE(G().OperationRunning);

    // Two whole lines selected: two lines before them, without the dialog.
    database::G().RunModal = [](QDialog&) { ADD_FAILURE() << "no dialog expected"; };
    standOn(w, 2, 3);
    w.MinuteView().MMnuEditItem_Click(7);
    EXPECT_EQ(descriptions(w).mid(0, 5), (QStringList{"L1", "", "", "L2", "L3"}));
    EXPECT_EQ(descriptions(w).size(), 13);

    // After the last line: one line added directly.
    standOn(w, 13);
    w.MinuteView().MMnuEditItem_Click(70);
    EXPECT_EQ(descriptions(w).size(), 14);
    EXPECT_EQ(descriptions(w).at(12), QStringLiteral("L8"));
    EXPECT_GT(rowOf(w, 14), 0);
    // After a line in the middle: one empty line follows it.
    standOn(w, 1);
    w.MinuteView().MMnuEditItem_Click(70);
    EXPECT_EQ(descriptions(w).mid(0, 3), (QStringList{"L1", "", ""}));
    EXPECT_EQ(descriptions(w).size(), 15);
}

// Item 8 deletes. Its count may reach past the end of the minute, and a minute never drops below
// one line after the header.
TEST_F(PosteMinuteEditTest, DeleteCutsTheCountAtTheLastLineAndKeepsALineOne)
{
    Poste& w = openMinute();
    standOn(w, 7);
    answerLineCount(QStringLiteral("5"));
    w.MinuteView().MMnuEditItem_Click(8);
    EXPECT_EQ(captions_, QStringList{Text(2152)});
    EXPECT_EQ(descriptions(w), (QStringList{"L1", "L2", "L3", "L4", "L5", "L6"}));
    EXPECT_EQ(rowOf(w, 7), 0);

    database::G().RunModal = [](QDialog&) { ADD_FAILURE() << "no dialog expected"; };
    standOn(w, 1, 6);
    w.MinuteView().MMnuEditItem_Click(8);
    EXPECT_EQ(descriptions(w), QStringList{QString()});
    EXPECT_GT(rowOf(w, 1), 0);
    EXPECT_EQ(w.Minute.PxTotalFo, 0);

    // A cancelled dialog deletes nothing.
    database::G().RunModal = [](QDialog& dialog) {
        dynamic_cast<minute::InsertDeleteLine&>(dialog).Button[1]->click();
    };
    // A single cell and no whole row, so the command asks for the count and the stub's cancel
    // button is what ends it.
    standOn(w, 1);
    w.MinuteView().MMnuEditItem_Click(8);
    EXPECT_EQ(descriptions(w), QStringList{QString()});
}

TEST_F(PosteMinuteEditTest, FillDownCopiesTheCellIntoTheLinesThatFollow)
{
    Poste& w = openMinute();
    standOn(w, 6);
    answerLineCount(QStringLiteral("5"));
    w.MinuteView().MMnuEditItem_Click(9);
    EXPECT_EQ(captions_, QStringList{Text(5697)});
    EXPECT_EQ(descriptions(w), (QStringList{"L1", "L2", "L3", "L4", "L5", "L6", "L6", "L6"}));
    // The database was checked just above; this checks that the sheet shows the copied text too,
    // without a reload by the test.
    EXPECT_EQ(w.MinuteView().MinuteBook().sheet(1).text(rowOf(w, 8),
                                                        w.Minute.Map.GetTheColFromField(minute::SlotDescription)),
              QStringLiteral("L6"));

    // A computed column only beeps.
    database::G().RunModal = [](QDialog&) { ADD_FAILURE() << "no dialog expected"; };
    sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    s.setActiveCell(rowOf(w, 2), w.Minute.Map.GetTheColFromField(minute::SlotTotalCost));
    w.MinuteView().MMnuEditItem_Click(9);
    EXPECT_EQ(descriptions(w).at(2), QStringLiteral("L3"));
}

// Row 1 of the sheet is the header row, which no line command may touch. The sheet has to be
// usable again after the refusals.
TEST_F(PosteMinuteEditTest, AnyLineCommandOnTheHeaderRowIsRefused)
{
    Poste& w = openMinute();
    database::G().RunModal = [](QDialog&) { ADD_FAILURE() << "no dialog expected"; };
    w.MinuteView().MinuteBook().sheet(1).setActiveCell(1, 4);
    for (qint16 item : {3, 4, 5, 7, 8, 9, 70}) {
        // One box is announced for each command. Every one of the seven items must therefore raise
        // the refusal itself, before any dialog opens.
        testsupport::Ui().expectBox(Text(1424));
        w.MinuteView().MMnuEditItem_Click(item);
    }
    EXPECT_EQ(descriptions(w).size(), 8);
    EXPECT_TRUE(w.F1Book1(2)->isEnabled());
}

// Checks how transfer records turn into minute lines: where they go, which currency and source
// base they get, how their extras are stored, and what changes when they replace lines.
TEST_F(PosteMinuteEditTest, ArticlesFromTheTransferFileBecomeLinesAtTheCurrentLine)
{
    Poste& w = openMinute();
    const QString key = EditTask;
    for (int line = 9; line <= 20; ++line)
        w.WPRObject.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description) VALUES (?, ?, ?)"),
                            {key, line, QStringLiteral("L%1").arg(line)});
    w.MinuteView().QuicklyRebindTheODBC();
    // Gives this quotation a known code at index 7. The record with "qqq" must end with currency
    // 7, which shows that codes are matched without regard to case.
    G().Estimates.CurrencyCodes[std::size_t(w.QuotationID)][7] = QStringLiteral("QQQ");
    std::vector<transfer::TransferArticle> records(3);
    // Double quotes in a description are stored as single ones: the line is expected as Cable
    // 'rouge'.
    records[0].description = QStringLiteral("Cable \"rouge\"");
    records[0].currency = QStringLiteral("XYZ");
    records[0].quantity = 2;
    records[0].unitPrice = 1.5;
    records[1].description = QStringLiteral("Gaine");
    records[1].currency = QStringLiteral("qqq");
    // The extras carry 0 and 7.5 while the line is expected to hold 1 and 5, so neither
    // coefficient is stored as given. YNYR ends up as the marks X, X and R at positions 6 to 8 of
    // a ten-character flag field.
    records[1].extras = QStringLiteral("TheCoeffMT:0;TheCoeffWF:7.5;BOITUNCOLOR:YNYR");
    records[2].description = QStringLiteral("Boite");
    records[2].currency = QStringLiteral("XYZW");
    // A base named in the comment wins over the one given with the request: this line gets 02 -
    // Autre.trb while the two others get 01 - Base.trb.
    records[2].comment = QStringLiteral("Substitute_Database=02 - Autre.trb");
    const QString file = G().TempFolder + QStringLiteral("TRArticl.TMP");
    ASSERT_TRUE(transfer::WriteTransferFile(file, records));

    standOn(w, 12);
    testsupport::Ui().expectBox(Text(3915) + QStringLiteral("XYZ") + Text(527)); // once for two unknown codes
    ASSERT_TRUE(transfer::G().MinuteInsertArticles({file, QStringLiteral("01 - Base.trb")}));
    QStringList expected;
    for (int line = 1; line <= 11; ++line)
        expected << QStringLiteral("L%1").arg(line);
    expected << QStringLiteral("Cable 'rouge'") << QStringLiteral("Gaine") << QStringLiteral("Boite");
    for (int line = 12; line <= 20; ++line)
        expected << QStringLiteral("L%1").arg(line);
    EXPECT_EQ(descriptions(w), expected);
    EXPECT_GT(rowOf(w, 23), 0);

    dao::Recordset r = w.WPRObject.OpenRecordset(
        QStringLiteral("SELECT LocalDouble, DatabaseSource, FreeField, CoeffOnPrice, CoeffOnTime, Quantity FROM "
                       "Minute WHERE TaskIndex = ? AND LineNumber >= 12 AND LineNumber <= 14 ORDER BY LineNumber"),
        {key}, dao::dbOpenSnapshot);
    struct Line {
        int currency;
        QString source;
        QString flags;
        double coeffOnPrice; // 0: left at the table's default
        double coeffOnTime;
    };
    // One row for each article, in line order. The value 99 is what an unknown currency code is
    // stored as, here for XYZ and XYZW.
    const Line lines[] = {{99, QStringLiteral("01 - Base.trb"), QString(), 0, 0},
                          {7, QStringLiteral("01 - Base.trb"), QStringLiteral("     XXR  "), 1, 5},
                          {99, QStringLiteral("02 - Autre.trb"), QString(), 0, 0}};
    for (const Line& l : lines) {
        ASSERT_FALSE(r.EOF_());
        EXPECT_EQ(r(0).Value().toInt(), l.currency);
        EXPECT_EQ(r(1).Value().toString(), l.source);
        EXPECT_EQ(r(2).Value().toString(), l.flags);
        // A 0 in the table means the coefficients are not compared for this line, so just the
        // record with extras has them checked.
        if (l.coeffOnPrice > 0) {
            EXPECT_EQ(r(3).Value().toDouble(), l.coeffOnPrice);
            EXPECT_EQ(r(4).Value().toDouble(), l.coeffOnTime);
        }
        r.MoveNext();
    }
    EXPECT_TRUE(w.NeedToSave);

    // Replacing: the two selected lines give way to the three articles.
    standOn(w, 2, 3);
    // Boxes are listed in the order they are raised. The first offers the replaced lines'
    // quantities and is declined; the currency message then appears again because each transfer
    // reports on its own.
    testsupport::Ui().expectBox(Text(6059), ui::vbNo);
    testsupport::Ui().expectBox(Text(3915) + QStringLiteral("XYZ") + Text(527));
    transfer::MinuteInsertRequest replacing{file, QStringLiteral("01 - Base.trb")};
    replacing.replaceCurrent = true;
    ASSERT_TRUE(transfer::G().MinuteInsertArticles(replacing));
    EXPECT_EQ(descriptions(w).mid(0, 5), (QStringList{"L1", "Cable 'rouge'", "Gaine", "Boite", "L4"}));
    // Two lines out and three in: 23 - 2 + 3 = 24.
    EXPECT_EQ(descriptions(w).size(), 24);

    // Outside the minute view nothing is inserted.
    w.MenuStrip(QStringLiteral("A"));
    EXPECT_FALSE(transfer::G().MinuteInsertArticles({file, QString()}));
}

// Articles out of a virtual base name each its own source base.
TEST_F(PosteMinuteEditTest, ArticlesOfAVirtualBaseKeepTheirOwnSourceBase)
{
    Poste& w = openMinute();
    std::vector<transfer::TransferArticle> records(2);
    records[0].description = QStringLiteral("Cable");
    records[0].sourceLabel = QStringLiteral("03 - Source.trb");
    records[1].description = QStringLiteral("Gaine");
    records[1].sourceLabel = QStringLiteral("09 - Tarif [0105].trb");
    const QString file = G().TempFolder + QStringLiteral("TRArticl.TMP");
    ASSERT_TRUE(transfer::WriteTransferFile(file, records));
    standOn(w, 1);
    transfer::MinuteInsertRequest request{file, QString()};
    // With this flag the base name in the request plays no part, so it is left empty and each line
    // takes the sourceLabel of its own record.
    request.fromVirtualBase = true;
    ASSERT_TRUE(transfer::G().MinuteInsertArticles(request));
    dao::Recordset r = w.WPRObject.OpenRecordset(
        QStringLiteral("SELECT Description, DatabaseSource FROM Minute WHERE TaskIndex = ? AND Description IN "
                       "('Cable', 'Gaine') ORDER BY LineNumber"),
        {EditTask}, dao::dbOpenSnapshot);
    // The query sorts by line number, so walking the records beside it also checks that the
    // articles keep their file order. The label with brackets must be stored unchanged.
    for (const transfer::TransferArticle& a : records) {
        ASSERT_FALSE(r.EOF_());
        EXPECT_EQ(r(0).Value().toString(), a.description);
        EXPECT_EQ(r(1).Value().toString(), a.sourceLabel);
        r.MoveNext();
    }
}

// Replacing the minute's last line keeps an empty line after it; another line adds none.
TEST_F(PosteMinuteEditTest, ReplacingTheLastLineKeepsAnEmptyLineAfterIt)
{
    Poste& w = openMinute();
    std::vector<transfer::TransferArticle> records(1);
    records[0].description = QStringLiteral("Cable");
    const QString file = G().TempFolder + QStringLiteral("TRArticl.TMP");
    ASSERT_TRUE(transfer::WriteTransferFile(file, records));
    transfer::MinuteInsertRequest replacing{file, QStringLiteral("01 - Base.trb")};
    replacing.replaceCurrent = true;
    standOn(w, 5, 5);
    w.MinuteTools().KeepLastLineBeforeReplacing();
    EXPECT_EQ(descriptions(w).size(), 8);
    standOn(w, 8, 8);
    w.MinuteTools().KeepLastLineBeforeReplacing();
    EXPECT_EQ(descriptions(w).size(), 9);
    // The added line must not widen or move the selection. The replacement that follows takes out
    // the selected lines, and the new blank line would go with them.
    EXPECT_EQ(w.MinuteView().MinuteBook().sheet(1).selection().areas.front().row1, rowOf(w, 8)); // the selection kept
    ASSERT_TRUE(transfer::G().MinuteInsertArticles(replacing));
    EXPECT_EQ(descriptions(w).mid(6), (QStringList{"L7", "Cable", ""}));
}

// Replaced lines give their quantities (and, with the option, their descriptions
// and units) to the new lines of the same rank, after one question at most.
TEST_F(PosteMinuteEditTest, ReplacedLinesGiveTheirValuesToTheArticlesThatReplaceThem)
{
    Poste& w = openMinute();
    for (const auto& [line, quantity] : {std::pair{2, 4.0}, std::pair{3, 6.0}})
        w.WPRObject.Execute(
            QStringLiteral("UPDATE Minute SET Quantity = ?, Unit = 'm' WHERE TaskIndex = ? AND LineNumber = ?"),
            {quantity, EditTask, line});
    w.MinuteView().QuicklyRebindTheODBC();
    std::vector<transfer::TransferArticle> records(2);
    records[0].description = QStringLiteral("Cable");
    records[0].unit = QStringLiteral("u");
    records[0].quantity = 1;
    records[1].description = QStringLiteral("Gaine");
    const QString file = G().TempFolder + QStringLiteral("TRArticl.TMP");
    ASSERT_TRUE(transfer::WriteTransferFile(file, records));
    // Joins the three fields with single blanks, so an empty unit shows as two blanks in a row: L1
    // without unit or quantity reads "L1  0".
    const auto values = [&](int first, int last) {
        QStringList found;
        dao::Recordset r = w.WPRObject.OpenRecordset(
            QStringLiteral("SELECT Description, Unit, Quantity FROM Minute WHERE TaskIndex = ? AND LineNumber "
                           "BETWEEN ? AND ? ORDER BY LineNumber"),
            {EditTask, first, last}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found << QStringLiteral("%1 %2 %3")
                         .arg(r(0).Value().toString(), r(1).Value().toString(), r(2).Value().toString());
        return found;
    };
    transfer::MinuteInsertRequest replacing{file, QStringLiteral("01 - Base.trb")};
    replacing.replaceCurrent = true;

    w.Options.FourthEnvirWord = 0x200; // the descriptions are kept
    standOn(w, 2, 3);
    testsupport::Ui().expectBox(Text(8056), ui::vbYes);
    ASSERT_TRUE(transfer::G().MinuteInsertArticles(replacing));
    EXPECT_EQ(values(1, 4), (QStringList{"L1  0", "L2 m 4", "L3 m 6", "L4  0"}));

    // Without the option: one article of quantity 1 takes the first kept quantity, unasked.
    w.Options.FourthEnvirWord = 0;
    records.resize(1);
    ASSERT_TRUE(transfer::WriteTransferFile(file, records));
    standOn(w, 2, 3);
    ASSERT_TRUE(transfer::G().MinuteInsertArticles(replacing));
    EXPECT_EQ(values(1, 3), (QStringList{"L1  0", "Cable u 4", "L4  0"}));

    // Two articles ask for the quantities; No leaves the articles' own.
    records.resize(2);
    records[1].description = QStringLiteral("Gaine");
    ASSERT_TRUE(transfer::WriteTransferFile(file, records));
    w.MinuteView().MinuteBook().sheet(1).setSelection(sheet::Range::cell(rowOf(w, 2), 5));
    standOn(w, 2);
    testsupport::Ui().expectBox(Text(6059), ui::vbNo);
    ASSERT_TRUE(transfer::G().MinuteInsertArticles(replacing));
    // After No, Cable has its own quantity of 1 and not the 4 held by the line it replaced; Gaine
    // has none and stays at 0.
    EXPECT_EQ(values(1, 4), (QStringList{"L1  0", "Cable u 1", "Gaine  0", "L4  0"}));
}

// The files a record names are taken from the temporary folder by their name
// only; each kind of failure is reported once for the whole transfer.
TEST_F(PosteMinuteEditTest, ArticleFilesAreAttachedFromTheTemporaryFolderOnly)
{
    Poste& w = openMinute();
    const QString temp = G().TempFolder;
    // Two files share the name notice.doc but differ in content, so reading the stored copy back
    // tells which folder it was taken from.
    testsupport::WriteFile(temp + QStringLiteral("notice.doc"), QByteArray("the transfer's document"));
    testsupport::WriteFile(testsupport::Home() + QStringLiteral("ailleurs/notice.doc"), QByteArray("elsewhere"));
    testsupport::WriteFile(temp + QStringLiteral("calcul.vts"), QByteArray("a workbook"));
    std::vector<transfer::TransferArticle> records(4);
    records[0].description = QStringLiteral("Doc");
    // The full path points to the other folder. Its folder part is dropped and the file of that
    // name in the temporary folder is attached.
    records[0].documentFile = testsupport::Home() + QStringLiteral("ailleurs/notice.doc");
    records[1].description = QStringLiteral("Fixed workbook");
    // The {nocalc} prefix is not part of the file name. It selects the flags: X at position 9
    // here, against V and R at positions 9 and 10 for the workbook without it.
    records[1].workbookFile = QStringLiteral("{nocalc}calcul.vts");
    records[2].description = QStringLiteral("Driving workbook");
    // A relative path with a backslash is cut down to its name in the same way, so calcul.vts is
    // still found in the temporary folder.
    records[2].workbookFile = QStringLiteral("..\\calcul.vts");
    records[3].description = QStringLiteral("Missing");
    records[3].documentFile = QStringLiteral("absent.doc");
    records[3].workbookFile = QStringLiteral("absent.vts");
    const QString file = temp + QStringLiteral("TRArticl.TMP");
    ASSERT_TRUE(transfer::WriteTransferFile(file, records));
    standOn(w, 2);
    // The last record misses both its document and its workbook. That makes two kinds of failure
    // and so two boxes, and the transfer still succeeds with its line inserted.
    testsupport::Ui().expectBox(Text(2524));
    testsupport::Ui().expectBox(Text(7234));
    ASSERT_TRUE(transfer::G().MinuteInsertArticles({file, QStringLiteral("01 - Base.trb")}));

    dao::Recordset r = w.WPRObject.OpenRecordset(
        QStringLiteral("SELECT FreeField, DataTextString FROM Minute WHERE TaskIndex = ? AND LineNumber BETWEEN 2 "
                       "AND 5 ORDER BY LineNumber"),
        {EditTask}, dao::dbOpenDynaset);
    const QString copy = testsupport::Home() + QStringLiteral("copy.doc");
    database::ExtractFieldToFile(r("DataTextString"), copy);
    EXPECT_EQ(testsupport::ReadFile(copy), QByteArray("the transfer's document"));
    const QStringList flags{QStringLiteral("          "), QStringLiteral("        X "), QStringLiteral("        VR"),
                            QString()};
    for (const QString& expected : flags) {
        ASSERT_FALSE(r.EOF_());
        EXPECT_EQ(r(0).Value().toString(), expected);
        r.MoveNext();
    }
}

// Group records: quantity, source and description by position in line 1, no
// labour after the "{{[]}}" mark, the heading words deciding the flags.
TEST_F(PosteMinuteEditTest, GroupRecordsTakeTheirLineOneFieldsAndHeadingMarks)
{
    Poste& w = openMinute();
    std::vector<transfer::TransferArticle> records(2);
    // Fixed positions: the quantity fills the first 11 characters, the group base number the next
    // 9 and the base name 80 more, so the description starts at offset 100.
    const QString head = QStringLiteral("3").leftJustified(11) + QStringLiteral("03").leftJustified(9) +
                         QStringLiteral("Groupes.grp").leftJustified(80);
    records[0].description = head + QStringLiteral("Tableau") + QStringLiteral("{{[]}}");
    records[0].family = Text(1950);
    records[0].workTime = 2;
    records[0].labourKind = 1;
    records[0].quantity = 7; // the forced price of a group line
    // The quantity is padded to 20 here, which leaves the number field blank. The source is then
    // the bare Base.grp, where the first record gives 03 - Groupes.grp.
    records[1].description = QStringLiteral("1.5").leftJustified(20) + QStringLiteral("Base.grp").leftJustified(80) +
                             QStringLiteral("Disjoncteur");
    records[1].family = QStringLiteral("Protection");
    records[1].workTime = 0.5;
    records[1].labourKind = 1;
    const QString file = G().TempFolder + QStringLiteral("TRArticl.TMP");
    ASSERT_TRUE(transfer::WriteTransferFile(file, records));
    standOn(w, 2);
    transfer::MinuteInsertRequest group{file, QString()};
    group.groupInserting = true;
    ASSERT_TRUE(transfer::G().MinuteInsertArticles(group));
    dao::Recordset r = w.WPRObject.OpenRecordset(
        QStringLiteral("SELECT Description, Quantity, DatabaseSource, TimePerUnit, TimeKind, FreeDouble2, FreeField "
                       "FROM Minute WHERE TaskIndex = ? AND LineNumber BETWEEN 2 AND 3 ORDER BY LineNumber"),
        {EditTask}, dao::dbOpenSnapshot);
    ASSERT_FALSE(r.EOF_());
    EXPECT_EQ(r(0).Value().toString(), QStringLiteral("Tableau"));
    EXPECT_EQ(r(1).Value().toDouble(), 3);
    EXPECT_EQ(r(2).Value().toString(), QStringLiteral("03 - Groupes.grp"));
    // The record carries a work time of 2 and a labour kind of 1, yet both are stored as 0 because
    // its description ends with the mark. The mark itself is cut from the stored text.
    EXPECT_EQ(r(3).Value().toDouble(), 0);
    EXPECT_EQ(r(4).Value().toInt(), 0);
    // The record's quantity of 7 lands in FreeDouble2, while the line's quantity is the 3 read
    // from the start of the description.
    EXPECT_EQ(r(5).Value().toDouble(), 7);
    // The family equal to Text(1950) sets the X at position 6. The second record's family is an
    // ordinary word and leaves the flags empty.
    EXPECT_EQ(r(6).Value().toString(), QStringLiteral("     X"));
    r.MoveNext();
    ASSERT_FALSE(r.EOF_());
    EXPECT_EQ(r(0).Value().toString(), QStringLiteral("Disjoncteur"));
    EXPECT_EQ(r(1).Value().toDouble(), 1.5);
    EXPECT_EQ(r(2).Value().toString(), QStringLiteral("Base.grp"));
    EXPECT_EQ(r(3).Value().toDouble(), 0.5);
    EXPECT_EQ(r(6).Value().toString(), QString());
    EXPECT_EQ(descriptions(w).size(), 10);
}

// Articles inserted into a task whose minute is not open go at the end of that
// minute: after its last line, or into it when it is blank; the task then takes
// the minute's new cost.
TEST_F(PosteMinuteEditTest, ArticlesInsertedIntoAClosedMinuteGoAtItsEnd)
{
    startup::BuildMinuteFieldTable();
    // Opens the window without showing a minute, unlike openMinute, because this test is about
    // tasks whose minute is closed.
    Poste& w = open(MakeEditEstimate());
    w.MenuStrip(QStringLiteral("A"));
    const QString task12 = QStringLiteral("0101020000000000");
    const QString task2 = QStringLiteral("0102000000000000");
    // Removes whatever rows the two tasks have, header lines included. One then stands for a task
    // with no minute at all, and the other gets exactly the three lines below.
    w.WPRObject.Execute(QStringLiteral("DELETE FROM Minute WHERE TaskIndex IN (?, ?)"), {task12, task2});
    // Task 2 ends with a blank line of the print group its line 1 heads.
    const QStringList task2Lines[] = {{"", ""}, {"Titre", "  F"}, {"", "  G"}}; // description, flags
    for (int line = 0; line < 3; ++line)
        w.WPRObject.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, FreeField) VALUES "
                                           "(?, ?, ?, ?)"),
                            {task2, line, task2Lines[line][0], task2Lines[line][1]});
    std::vector<transfer::TransferArticle> records(2);
    records[0].description = QStringLiteral("Cable");
    records[0].quantity = 2;
    records[0].unitPrice = 1.5;
    records[1].description = QStringLiteral("Gaine");
    records[1].quantity = 1;
    records[1].unitPrice = 4;
    const QString file = G().TempFolder + QStringLiteral("TRArticl.TMP");
    ASSERT_TRUE(transfer::WriteTransferFile(file, records));
    // The transfer runs inside the callback. Called directly from this view it would be refused,
    // so InsertIntoTaskMinute has to make the task's minute the target for as long as the callback
    // lasts.
    const auto insert = [&](const QString& key) {
        return w.MinuteTools().InsertIntoTaskMinute(key, [&] {
            return transfer::G().MinuteInsertArticles({file, QStringLiteral("01 - Base.trb")});
        });
    };
    const auto lines = [&](const QString& key) {
        QStringList found;
        dao::Recordset r = w.WPRObject.OpenRecordset(
            QStringLiteral("SELECT Description, FreeField FROM Minute WHERE TaskIndex = ? AND LineNumber > 0 ORDER BY "
                           "LineNumber"),
            {key}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found << r(0).Value().toString() + QLatin1Char('|') + r(1).Value().toString();
        return found;
    };
    struct Case {
        QString key;
        QStringList lines; // description|flags of lines 1..
    };
    // The cases share one estimate and run in order. The blank line is there at the end in all
    // three, and in the last case it carries the group flag as the articles do.
    const Case cases[] = {
        // After the last line, an empty line following the articles.
        {EditTask, {"L1|", "L2|", "L3|", "L4|", "L5|", "L6|", "L7|", "L8|", "Cable|", "Gaine|", "|"}},
        // A task without a minute gets its header line and line 1.
        {task12, {"Cable|", "Gaine|", "|"}},
        // The blank last line takes the articles, which join its group.
        {task2, {"Titre|  F", "Cable|  G", "Gaine|  G", "|  G"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        ASSERT_TRUE(insert(c.key));
        EXPECT_EQ(lines(c.key), c.lines);
        dao::Recordset header = w.WPRObject.OpenRecordset(
            QStringLiteral("SELECT h.TotalCost, h.Familly, t.WPRPRDataFromMinute, t.WPRDataIsWrong, t.WPRPricePerUnit, "
                           "t.WPRPosOnScreen FROM Minute h JOIN WordProc t ON t.WPRIndex = h.TaskIndex WHERE "
                           "h.TaskIndex = ? AND h.LineNumber = 0"),
            {c.key}, dao::dbOpenSnapshot);
        ASSERT_FALSE(header.EOF_());
        // 2 x 1.5 + 1 x 4 = 7. Each case starts without priced lines, so the header's total is the
        // cost of the two articles alone, and the task row must carry the same amount.
        EXPECT_DOUBLE_EQ(header(0).Value().toDouble(), 7);
        EXPECT_EQ(header(1).Value().toString(), QStringLiteral("+"));
        EXPECT_DOUBLE_EQ(header(2).Value().toDouble(), 7);
        EXPECT_EQ(header(3).Value().toInt(), 0);
        // The task's row shows its new price.
        EXPECT_GT(header(4).Value().toDouble(), 0);
        // The stored screen position is an offset, to which the first task row is added to get the
        // sheet row. The price shown there must equal the stored one, so the task sheet has to be
        // refreshed too.
        EXPECT_DOUBLE_EQ(w.EstimateBook().sheet(1).number(header(5).Value().toInt() + tasks::TaskSheetFirstRow, 5),
                         header(4).Value().toDouble());
    }
    // Afterwards no task may remain registered as the open minute and the insertion mark must be
    // off, or later commands would act on a minute the user never opened.
    EXPECT_EQ(G().Estimates.MinuteTaskKeys[std::size_t(w.QuotationID)].text().trimmed(), QString());
    EXPECT_FALSE(w.Minute.InsertingFromBOQ);

    // A full minute takes nothing.
    w.WPRObject.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description) VALUES (?, 9999, 'Z')"),
                        {task12});
    EXPECT_FALSE(insert(task12));
    EXPECT_EQ(lines(task12).size(), 4);
    // Without a transfer file the minute is left as it was: no empty line after its last one.
    w.WPRObject.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, FreeField) VALUES (?, "
                                       "12, 'L12', '')"),
                        {EditTask});
    // With the file gone the callback itself fails, so the false result has to come back through
    // InsertIntoTaskMinute.
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_FALSE(insert(EditTask));
    EXPECT_EQ(lines(EditTask), cases[0].lines + QStringList{"L12|"});
}

TEST_F(PosteMinuteEditTest, PrintingTheSelectedLinesLaysOutTheirRowsIntoThePdf)
{
    Poste& w = openMinute();
    const QString pdf = testsupport::Home() + QStringLiteral("minute.pdf");
    // Sends the print job to a file instead of a printer, which lets the test look at the result.
    printing::G().OutputPdf = pdf;
    const sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    const std::vector<QStringList> rows = minute::MinutePrintRows(s, w.Minute.Map, rowOf(w, 2), rowOf(w, 3));
    ASSERT_EQ(rows.size(), 3u); // the headings and the two lines
    // The column is looked up from the text L2, so the test does not depend on which columns are
    // printed. L3 must stand in the same place, and the headings must have as many cells as the
    // lines.
    const qsizetype description = rows[1].indexOf(QStringLiteral("L2"));
    ASSERT_GE(description, 0);
    EXPECT_EQ(rows[2].at(description), QStringLiteral("L3"));
    EXPECT_EQ(rows[0].size(), rows[1].size());

    standOn(w, 2, 3);
    // Yes in this box prints the selected lines; further down, Cancel must create no file.
    testsupport::Ui().expectBox(Text(6082), ui::vbYes);
    w.MinuteView().MMnuFileItem_Click(8);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    EXPECT_GT(file.size(), 500);
    file.close();
    // Cancelled: nothing printed, the selection as it was.
    QFile::remove(pdf);
    testsupport::Ui().expectBox(Text(6082), ui::vbCancel);
    w.MinuteView().MMnuFileItem_Click(8);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(s.selection().areas.front().isWholeRows());
    // The output path is global state, so it is reset here and later tests do not go on printing
    // into this file.
    printing::ResetGlobals();
}

TEST_F(PosteMinuteEditTest, FindThenF3WalkTheWholeWordMatchesOfTheOpenTask)
{
    Poste& w = openMinute();
    w.WPRObject.Execute(
        QStringLiteral("UPDATE Minute SET Description = 'red cable' WHERE TaskIndex = ? AND LineNumber IN (3, 6)"),
        {EditTask});
    w.WPRObject.Execute(
        QStringLiteral("UPDATE Minute SET Description = 'cables' WHERE TaskIndex = ? AND LineNumber = 4"), {EditTask});
    w.MinuteView().QuicklyRebindTheODBC();
    standOn(w, 1);
    database::G().RunModal = [](QDialog& dialog) {
        auto& find = dynamic_cast<minute::FindTextInMinute&>(dialog);
        find.Combo1->setEditText(QStringLiteral("cable"));
        find.SSCheck1[0]->setChecked(true);
        find.SSCheck2[1]->setChecked(true);
        find.SSCheck2[2]->setChecked(false);
        find.Command1[0]->click();
    };
    w.MinuteView().MMnuEditItem_Click(19);
    const sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    const int description = w.Minute.Map.GetTheColFromField(minute::SlotDescription);
    EXPECT_EQ(s.activeCell().row, rowOf(w, 3));
    EXPECT_EQ(s.activeCell().col, description);
    // The text is remembered outside the dialog, which is what lets F3 repeat the search without
    // opening it again.
    EXPECT_EQ(w.MinuteTools().SharedTextToFind, QStringLiteral("cable"));

    sheet::SheetView& view = *w.F1Book1(2);
    QTest::keyClick(&view, Qt::Key_F3);
    EXPECT_EQ(s.activeCell().row, rowOf(w, 6)); // "cables" on line 4 is passed over
    QTest::keyClick(&view, Qt::Key_F3);
    EXPECT_EQ(s.activeCell().row, rowOf(w, 3)); // round the open task
    EXPECT_EQ(w.Minute.MinuteRecordset("LineNumber").Value().toInt(), 3);

    w.MinuteTools().SharedTextToFind = QStringLiteral("tube");
    testsupport::Ui().expectBox(QStringLiteral("{tube} ") + Text(2594));
    QTest::keyClick(&view, Qt::Key_F3);
    EXPECT_EQ(s.activeCell().row, rowOf(w, 3));

    // F9: the next line breaking a checked rule, with its message.
    minute::G().MinuteAnomalySearchFlags = 512 | minute::AnomalyOpenTaskOnly; // described but without price
    testsupport::Ui().expectBox(Text(4457));
    QTest::keyClick(&view, Qt::Key_F9);
    EXPECT_EQ(s.activeCell().row, rowOf(w, 4));

    // The Calc menu's anomaly search: the rule and the scope chosen in its dialog, then the search.
    database::G().RunModal = [](QDialog& dialog) {
        auto& rules = dynamic_cast<minute::TroubleShootings&>(dialog);
        // The boxes are cleared first so that rules ticked beforehand cannot add their own hits or
        // bits to the result.
        for (QCheckBox* box : rules.Check1)
            box->setChecked(false);
        // Box 9 stands for bit 9 of the flags, 2^9 = 512, as the check after the search confirms.
        rules.Check1[9]->setChecked(true); // described but without price
        rules.Command1[0]->click();        // the open task
    };
    QTest::keyClick(&view, Qt::Key_Up);
    ASSERT_EQ(s.activeCell().row, rowOf(w, 3));
    testsupport::Ui().expectBox(Text(4457));
    w.MinuteView().MMnuCalcItem_Click(12);
    EXPECT_EQ(s.activeCell().row, rowOf(w, 4));
    EXPECT_EQ(minute::G().MinuteAnomalySearchFlags, 512 | minute::AnomalyOpenTaskOnly);
    // The flags are global, so this test's rule is not left behind for the tests that follow.
    minute::G().MinuteAnomalySearchFlags = 35;
}

TEST_F(PosteMinuteEditTest, GlossaryKeepsTheSelectedLinesAndInsertsThemAtTheCurrentLine)
{
    Poste& w = openMinute();
    G().UserSettingsFolder = testsupport::Home();
    // The glossary entries are kept in this database, which the test opens itself and closes at
    // the end.
    database::G().BufferDatabase = database::OpenBufferDatabase();
    // Write: lines 2 and 3 as entry 012.
    QStringList modes;
    // Captures modes by reference. That holds because the last stub of this test captures nothing
    // and replaces this one before modes goes out of scope.
    database::G().RunModal = [&](QDialog& dialog) {
        auto& glossary = dynamic_cast<minute::Glossary&>(dialog);
        modes << G().DialogParam3 + QLatin1Char(' ') + glossary.windowTitle();
        // The list counts rows from 0 and entries from 1, so row 11 is entry 012; row 40 further
        // down is entry 041.
        glossary.F1Book1->selectRow(11);
        glossary.Command[0]->click();
    };
    standOn(w, 2, 3);
    w.MinuteView().MMnuEditItem_Click(11);
    EXPECT_EQ(descriptions(w).size(), 8); // writing changes no line
    const std::vector<minute::GlossaryEntry> entries = minute::ListGlossaryEntries(database::G().BufferDatabase);
    // Two lines make one entry, and the entry is titled with the description of its first line,
    // L2.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Code, 12);
    EXPECT_EQ(entries[0].Description, QStringLiteral("L2"));

    // Read: the entry listed with its title goes in before the current line.
    database::G().RunModal = [&](QDialog& dialog) {
        auto& glossary = dynamic_cast<minute::Glossary&>(dialog);
        modes << G().DialogParam3 + QLatin1Char(' ') + glossary.windowTitle();
        EXPECT_EQ(glossary.F1Book1->item(11, 1)->text(), QStringLiteral("L2"));
        // Saves a picture of the dialog when the environment variable names a place for it; an
        // ordinary run skips this.
        if (const QByteArray keep = qgetenv("ZERADERU_DIALOG_SHOT"); !keep.isEmpty())
            glossary.grab().save(QString::fromLocal8Bit(keep) + QStringLiteral("Glossary.png"));
        glossary.F1Book1->selectRow(11);
        glossary.Command[0]->click();
    };
    standOn(w, 6);
    w.MinuteView().MMnuEditItem_Click(11);
    EXPECT_EQ(modes, (QStringList{"WRITE " + Text(2392), "READ " + Text(3605)}));
    EXPECT_EQ(descriptions(w), (QStringList{"L1", "L2", "L3", "L4", "L5", "L2", "L3", "L6", "L7", "L8"}));
    // An empty entry reads nothing, with its message.
    database::G().RunModal = [](QDialog& dialog) {
        auto& glossary = dynamic_cast<minute::Glossary&>(dialog);
        glossary.F1Book1->selectRow(40);
        glossary.Command[0]->click();
    };
    testsupport::Ui().expectBox(Text(3903) + QStringLiteral(" 041 ") + Text(2254));
    w.MinuteView().MMnuEditItem_Click(11);
    EXPECT_EQ(descriptions(w).size(), 10);
    database::G().BufferDatabase.Close();
    // An empty handle replaces the closed one, so code that looks at the global later does not
    // find a closed database.
    database::G().BufferDatabase = {};
}

// The selected quantities scaled by a percentage or by a new reference quantity;
// hidden rows keep theirs, a cancel changes nothing.
TEST_F(PosteMinuteEditTest, AdjustQuantitiesScalesTheSelectedLines)
{
    Poste& w = openMinute();
    for (const auto& [line, quantity] : {std::pair{2, 0.0}, std::pair{3, 4.0}, std::pair{4, 6.0}, std::pair{5, 8.0}})
        w.WPRObject.Execute(QStringLiteral("UPDATE Minute SET Quantity = ? WHERE TaskIndex = ? AND LineNumber = ?"),
                            {quantity, EditTask, line});
    w.MinuteView().QuicklyRebindTheODBC();
    const auto quantities = [&] {
        QStringList found;
        dao::Recordset r = w.WPRObject.OpenRecordset(
            QStringLiteral("SELECT Quantity FROM Minute WHERE TaskIndex = ? AND LineNumber BETWEEN 2 AND 5 ORDER BY "
                           "LineNumber"),
            {EditTask}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found << QString::number(r(0).Value().toDouble());
        return found;
    };
    struct Case {
        const char* box; // "percent" or "value"
        const char* typed;
        const char* follower; // what the other box then shows
        bool cancel;
        QStringList expected;
    };
    // The rounds build on each other. From 0, 4, 6, 8 the first halves all, and the box for the
    // value shows 4 x 50% = 2. In the second the reference is that 2, so 5 means 250%: 2, 3, 4
    // become 5, 7.5, 10. The third would give 5 x 20% = 1, but is cancelled.
    const Case cases[] = {{"percent", "50", "2", false, {"0", "2", "3", "4"}},
                          {"value", "5", "250", false, {"0", "5", "7.5", "10"}},
                          {"percent", "20", "1", true, {"0", "5", "7.5", "10"}}};
    for (const Case& c : cases) {
        QString reference;
        database::G().RunModal = [&](QDialog& dialog) {
            auto& adjust = dynamic_cast<calc::AdjustQuantities&>(dialog);
            reference = adjust.Label2->text();
            const bool percent = QLatin1String(c.box) == QLatin1String("percent");
            QLineEdit* box = percent ? adjust.Text2 : adjust.Text1;
            // Selecting first makes the typed text replace the content. The other box is then read
            // before any button is pressed, so it must follow while the user types.
            box->selectAll();
            QTest::keyClicks(box, QString::fromLatin1(c.typed));
            if (const QByteArray keep = qgetenv("ZERADERU_DIALOG_SHOT"); !keep.isEmpty())
                adjust.grab().save(QString::fromLocal8Bit(keep) + QStringLiteral("AdjustQuantities.png"));
            EXPECT_EQ((percent ? adjust.Text1 : adjust.Text2)->text(), QLatin1String(c.follower)) << c.typed;
            (c.cancel ? adjust.Command2 : adjust.Command1)->click();
        };
        standOn(w, 2, 5);
        w.MinuteView().MMnuEditItem_Click(30);
        EXPECT_EQ(quantities(), c.expected) << c.typed;
    }
    EXPECT_EQ(G().DialogReply, QString());

    // A hidden row keeps its quantity.
    w.MinuteView().MinuteBook().sheet(1).setRowHidden(rowOf(w, 4), rowOf(w, 4), true);
    database::G().RunModal = [](QDialog& dialog) {
        auto& adjust = dynamic_cast<calc::AdjustQuantities&>(dialog);
        QTest::keyClicks(adjust.Text2, QStringLiteral("0")); // "1000": ten times
        adjust.Command1->click();
    };
    standOn(w, 2, 5);
    w.MinuteView().MMnuEditItem_Click(30);
    EXPECT_EQ(quantities(), (QStringList{"0", "50", "7.5", "100"}));

    // Nothing to adjust: its message only.
    standOn(w, 2, 2);
    testsupport::Ui().expectBox(Text(7976));
    w.MinuteView().MMnuEditItem_Click(30);
}

// Only digits, one leading minus and one decimal separator reach the boxes.
TEST(AdjustQuantitiesDialog, RefusesKeysThatMakeNoNumber)
{
    // The quantity reaches the dialog through a global, which the constructor takes over and sets
    // back to 0.
    G().DialogValue2 = 4;
    calc::AdjustQuantities dialog;
    EXPECT_EQ(G().DialogValue2, 0);
    EXPECT_FALSE(dialog.Check1->isVisibleTo(&dialog));
    dialog.Text1->clear();
    // Three keys are refused, each with a beep: the minus because it does not stand at the start,
    // the letter a, and the second comma. The first comma becomes the configured decimal
    // separator.
    QTest::keyClicks(dialog.Text1, QStringLiteral("1-2a,5,3"));
    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("12") + G().DecimalSeparator + QStringLiteral("53"));
    EXPECT_EQ(testsupport::Ui().beeps(), 3);
    // At the start of the text the same minus key is accepted.
    dialog.Text1->setCursorPosition(0);
    QTest::keyClick(dialog.Text1, Qt::Key_Minus);
    EXPECT_TRUE(dialog.Text1->text().startsWith(QLatin1Char('-')));
    EXPECT_EQ(calc::AdjustmentText(12.5), QStringLiteral("12") + G().DecimalSeparator + QStringLiteral("5"));
    EXPECT_EQ(calc::AdjustmentText(100), QStringLiteral("100"));
}

TEST(InsertDeleteLineDialog, AnswersTheTypedCountOfAtMostTwoDigits)
{
    struct Case {
        const char* typed; // typed over the selected "1"
        int button;
        int answer;
    };
    // Nothing typed keeps the preset 1; in 345 the third digit is refused, which leaves 34; the 7
    // is cancelled and gives 0.
    for (const Case c : {Case{"", 0, 1}, Case{"12", 0, 12}, Case{"345", 0, 34}, Case{"7", 1, 0}}) {
        // Starts from -1, which is none of the expected answers, so a dialog that wrote nothing
        // would be noticed.
        minute::G().InsertDeleteLineCount = -1;
        minute::InsertDeleteLine dialog(QStringLiteral("caption"));
        if (const QByteArray keep = qgetenv("ZERADERU_DIALOG_SHOT"); !keep.isEmpty())
            dialog.grab().save(QString::fromLocal8Bit(keep) + QStringLiteral("InsertDeleteLine.png"));
        EXPECT_EQ(dialog.TextBox->selectedText(), QStringLiteral("1"));
        QTest::keyClicks(dialog.TextBox, QString::fromLatin1(c.typed));
        dialog.Button[std::size_t(c.button)]->click();
        EXPECT_EQ(minute::G().InsertDeleteLineCount, c.answer) << c.typed;
    }
    // Here the preset 1 is removed and not just left alone. Confirming an empty box answers 0, the
    // same as a cancel.
    minute::InsertDeleteLine emptied(QStringLiteral("caption"));
    emptied.TextBox->clear();
    emptied.Button[0]->click();
    EXPECT_EQ(minute::G().InsertDeleteLineCount, 0);
}

} // namespace
} // namespace estimatewindow
