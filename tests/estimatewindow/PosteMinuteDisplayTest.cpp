/*
 * Builds small estimate databases, opens them in the estimate window and checks how the minute of
 * one task is drawn and edited. The lines are written straight into the Minute table before the
 * window opens; the tests then fold groups, draw level brackets, mark and style rows, or type
 * through columns that stand for supply kinds and labour rates. Results are read from two sides,
 * the cells of the sheet and the stored records, because a folded or merged row can show figures
 * its line does not hold. Column definitions and kind settings are indexed by the open estimate's
 * number, so they are filled in after the window opens and before the minute is shown. Two tests
 * also save and reopen the estimate to see that the marks last.
 */
#include "estimatewindow/Poste.h"

#include "estimate/minute/MinuteColumnLayout.h"
#include "startup/MinuteFieldDictionary.h"
#include "estimate/minute/MinuteLineAttributes.h"
#include "MinuteTyping.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "PosteFixture.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace estimatewindow {
namespace {

using startup::G;
using startup::Text;

// Key of the task that holds the lines of both estimates. It is stored in TaskIndex and compared
// as text with column 2 of the minute sheet, so both uses need the same string.
const QString GroupedTask = QStringLiteral("0101010000000000");
// One number serves as the position of the field in a Minute record, as the index into the column
// definitions and as the slot asked of the column map. The same field is read back by name as
// FreeUSERNumField02.
constexpr int LevelSlot = 37;

// One line of the grouped estimate; its totals are not listed because they are worked out as
// quantity times price when it is written.
struct GroupedLineSpec {
    int line;
    const char* description;
    double quantity;
    double price;
    // The group code sits at index 2, F for a head and G for a grouped line, so the two leading
    // spaces must stay.
    const char* freeField;
    int level;
};

// Task 1.1: a head line of quantity 2 and supply 10, two grouped lines of 20
// and 30, and an ordinary line, at group levels 1, 2, 2 and 0.
QString MakeGroupedEstimate()
{
    const QString path = tasks::test::MakeEstimate(QStringLiteral("Groups"), test::SmallTree);
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    // Currency 5 is the one the lines name in LocalDouble. With a factor of 1, the amounts the
    // tests expect are plain quantity times price.
    db.Execute(QStringLiteral("UPDATE CurrencyTable SET MoneyDescription = 'EUR', KMoneyVersusBasis = 1 "
                              "WHERE LineNumberDouble = 5"));
    // The table is emptied first so that the totals count the lines below and nothing else, and no
    // line number occurs twice.
    db.Execute(QStringLiteral("DELETE FROM Minute"));
    const GroupedLineSpec lines[] = {
        {0, "1.1", 0, 0, "", 0},
        {1, "Ensemble cuisine", 2, 5, "  F", 1},
        {2, "Meuble bas", 1, 20, "  G", 2},
        {3, "Plan de travail", 1, 30, "  G", 2},
        {4, "Pose", 1, 5, "", 0},
    };
    dao::Recordset records = db.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    for (const GroupedLineSpec& l : lines) {
        records.AddNew();
        records("TaskIndex").setValue(GroupedTask);
        records("LineNumber").setValue(l.line);
        records("Description").setValue(QString::fromLatin1(l.description));
        records("Quantity").setValue(l.quantity);
        records("PricePerUnit").setValue(l.price);
        records("LocalDouble").setValue(5);
        records("SupplyKind").setValue(l.line > 0 ? 3 : 0);
        records("TotalSupply").setValue(l.quantity * l.price);
        records("TotalCost").setValue(l.quantity * l.price);
        records("FreeField").setValue(QString::fromLatin1(l.freeField));
        records(LevelSlot).setValue(l.level);
        records.Update();
    }
    records.Close();
    // Closed before the path is handed back, since the caller opens the same file again in the
    // window.
    db.Close();
    return path;
}

// One line of the kind estimate. Run code 1 opens a run of lines meant to share a row and 2
// continues it; a line here has either a supply price or a labour time.
struct KindLine {
    int line;
    int runCode; // EncodingFreeNumField
    int supplyKind;
    double price;
    int hourKind;
    double time;
};

// Task 1.1: a run of three lines (supply kinds 3 and 4, labour rate 2) and a line of kind 3 that cannot join it.
QString MakeKindEstimate()
{
    const QString path = tasks::test::MakeEstimate(QStringLiteral("Kinds"), test::SmallTree);
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    db.Execute(QStringLiteral("UPDATE CurrencyTable SET MoneyDescription = 'EUR', KMoneyVersusBasis = 1 "
                              "WHERE LineNumberDouble = 5"));
    db.Execute(QStringLiteral("UPDATE HoursRates SET HoursRatesDescription = '[02] Electricien', HoursRatesValue = "
                              "45, HoursRatesInBasisDouble = 45, UnitPerHour = 1 WHERE LineNumberHoursRates = 2"));
    db.Execute(QStringLiteral("DELETE FROM Minute"));
    const KindLine lines[] = {
        {0, 0, 0, 0, 0, 0}, {1, 1, 3, 4, 0, 0}, {2, 2, 4, 6, 0, 0}, {3, 2, 0, 0, 2, 1.5}, {4, 2, 3, 2, 0, 0}};
    dao::Recordset records = db.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    for (const KindLine& l : lines) {
        records.AddNew();
        records("TaskIndex").setValue(GroupedTask);
        records("LineNumber").setValue(l.line);
        // With a quantity of 1, unit price and total are the same number, which lets the price be
        // stored as TotalSupply below.
        records("Quantity").setValue(l.line > 0 ? 1 : 0);
        records("SupplyKind").setValue(l.supplyKind);
        records("PricePerUnit").setValue(l.price);
        // A line without supply names no currency either, so the labour line stores 0.
        records("LocalDouble").setValue(l.supplyKind > 0 ? 5 : 0);
        records("TotalSupply").setValue(l.price);
        records("TimeKind").setValue(l.hourKind);
        records("TimePerUnit").setValue(l.time);
        records("TotalTime").setValue(l.time);
        records("TotalAmountForTime").setValue(l.time * 45);
        records("TotalCost").setValue(l.price + l.time * 45);
        records("EncodingFreeNumField").setValue(l.runCode);
        records.Update();
    }
    records.Close();
    db.Close();
    return path;
}

// Opens an estimate, brings its minute on screen and reads it back through the sheet or through
// the database. Lines are addressed by their line number, and the helpers find the row or column
// where they currently stand.
class PosteMinuteDisplayTest : public test::PosteFixture {
protected:
    // Opens the estimate with a level column and the groups folded. The field table is built
    // before the window opens; the column definitions need the window's QuotationID and so come
    // after. A test that wants the lines unfolded clears the option before it calls showMinute.
    Poste& openGrouped(const QString& path)
    {
        startup::BuildMinuteFieldTable();
        Poste& w = open(path);
        auto& defs = G().Estimates.ColumnDefs[std::size_t(w.QuotationID)];
        // A position and a width give the level field a column of its own, which the brackets are
        // drawn in.
        defs[LevelSlot].PositionOfField = 40;
        defs[LevelSlot].Width = 700;
        defs[LevelSlot].ShownFieldName = Text(8178);
        w.Options.TheRowsAreShownGrouped = true;
        return w;
    }
    // A failed ASSERT in here leaves this helper but not the test that called it, which goes on
    // with its next statement.
    void showMinute(Poste& w)
    {
        showMinuteOf(w, 2);
        ASSERT_EQ(w.TheWhereAmIString, QStringLiteral("M"));
    }
    sheet::Sheet& minuteSheet(Poste& w) { return w.MinuteView().MinuteBook().sheet(1); }
    // Searches column 2 for the task and column 3 for the line number. Rows count from 1, so 0
    // means the line is not on the sheet. Inserted lines move the rows below them, so ask again
    // after an edit rather than keep the result.
    int rowOf(Poste& w, int line)
    {
        sheet::Sheet& s = minuteSheet(w);
        for (int row = 1; row <= s.rowCount(); ++row)
            if (s.text(row, 2) == GroupedTask && s.number(row, 3) == line)
                return row;
        return 0;
    }
    // Gives the figure shown on the line's row, which for a folded or merged row differs from the
    // stored one.
    double cell(Poste& w, int line, int slot) { return minuteSheet(w).number(rowOf(w, line), column(w, slot)); }
    int column(Poste& w, int slot) { return w.Minute.Map.GetTheColFromField(slot); }
    // Reads the line's code string from the database. Index 2 holds the group code, 4 and 5 the
    // italic and bold marks and 7 the highlighter letter. The line must exist, as the first record
    // is read without a check.
    QString storedFreeField(Poste& w, int line)
    {
        dao::Recordset r = w.WPRObject.OpenRecordset(
            QStringLiteral("SELECT FreeField FROM Minute WHERE TaskIndex = ? AND LineNumber = ?"), {GroupedTask, line},
            dao::dbOpenSnapshot);
        return r(0).Value().toString();
    }
    // The line's own total as stored, to be set against what cell() gives for its row.
    double storedTotalSupply(Poste& w, int line)
    {
        dao::Recordset r = w.WPRObject.OpenRecordset(
            QStringLiteral("SELECT TotalSupply FROM Minute WHERE TaskIndex = ? AND LineNumber = ?"),
            {GroupedTask, line}, dao::dbOpenSnapshot);
        return r(0).Value().toDouble();
    }
    // Selects the whole rows of minute lines first..last, as a click on the row headings does.
    void selectLines(Poste& w, int first, int last)
    {
        sheet::Sheet& s = minuteSheet(w);
        sheet::Selection selection;
        // From column 1 to the last column, which is what makes it a selection of whole rows.
        // Hidden rows between the two lines are part of it, and first must stand above last.
        selection.areas = {{rowOf(w, first), 1, rowOf(w, last), sheet::MaxCols}};
        selection.active = {rowOf(w, first), 4};
        s.setSelection(selection);
    }
};

// A folded head shows the sum of its group while the grouped rows show 0, so adding up the column
// still counts each amount once. The records are not touched by this.
TEST_F(PosteMinuteDisplayTest, AGroupIsFoldedUnderItsHeadWithItsFiguresAndItsLinesKeepTheirs)
{
    Poste& w = openGrouped(MakeGroupedEstimate());
    showMinute(w);
    const int status = w.Minute.Map.TheIndexForGroupedStatus;
    sheet::Sheet& s = minuteSheet(w);
    // The head's own 2 * 5 = 10 plus 20 and 30 make 60; divided by the head's quantity of 2, that
    // gives a unit price of 30.
    EXPECT_EQ(cell(w, 1, minute::SlotTotalSupply), 60);
    EXPECT_EQ(cell(w, 1, minute::SlotPricePerUnit), 30);
    // The status column tells the rows apart: C for a head that stands for its lines, H for a row
    // folded under it, and empty for an ordinary line.
    EXPECT_EQ(s.text(rowOf(w, 1), status), QStringLiteral("C"));
    for (int line : {2, 3}) {
        EXPECT_TRUE(s.rowHidden(rowOf(w, line))) << line;
        EXPECT_EQ(s.text(rowOf(w, line), status), QStringLiteral("H"));
        EXPECT_EQ(cell(w, line, minute::SlotTotalSupply), 0);
    }
    EXPECT_FALSE(s.rowHidden(rowOf(w, 4)));
    EXPECT_EQ(cell(w, 4, minute::SlotTotalSupply), 5);
    // On the head only its own texts and quantity take typing; the grouped rows none.
    const auto locked = [&](int line, int slot) { return s.format(rowOf(w, line), column(w, slot)).locked; };
    EXPECT_FALSE(locked(1, minute::SlotQuantity));
    EXPECT_FALSE(locked(1, minute::SlotDescription));
    // The price of a folded head is worked out from its group, so it cannot be typed over.
    EXPECT_TRUE(locked(1, minute::SlotPricePerUnit));
    EXPECT_TRUE(locked(2, minute::SlotQuantity));
    // The level column keeps every row's level; the lines keep their own figures.
    EXPECT_EQ(cell(w, 2, LevelSlot), 2);
    EXPECT_EQ(storedTotalSupply(w, 2), 20);
    EXPECT_EQ(storedTotalSupply(w, 3), 30);
    // The task's total is the same, folded or not.
    const int total = rowOf(w, 4) + 1;
    // The total stands on the row right after the last line: 60 + 0 + 0 + 5 = 65.
    EXPECT_EQ(s.number(total, column(w, minute::SlotTotalSupply)), 65);
}

// Folding the group details away puts the cursor on the nearest shown row above
// its line; unfolding shows every line again with the cursor where it was.
TEST_F(PosteMinuteDisplayTest, TheGroupDetailsFoldAndUnfoldAroundTheCursor)
{
    Poste& w = openGrouped(MakeGroupedEstimate());
    w.Options.TheRowsAreShownGrouped = false;
    showMinute(w);
    ASSERT_FALSE(minuteSheet(w).rowHidden(rowOf(w, 3)));
    const int quantity = column(w, minute::SlotQuantity);
    minuteSheet(w).setActiveCell(rowOf(w, 3), quantity);
    w.MinuteTools().ShowTheRowsGrouped(true);
    EXPECT_TRUE(minuteSheet(w).rowHidden(rowOf(w, 3)));
    EXPECT_EQ(minuteSheet(w).activeCell().row, rowOf(w, 1));
    EXPECT_EQ(minuteSheet(w).activeCell().col, quantity);
    EXPECT_EQ(tool("ID_Masquerledetaildesgroupes").state(), 1);
    minuteSheet(w).setActiveCell(rowOf(w, 4), quantity);
    w.MinuteTools().ShowTheRowsGrouped(false);
    for (int line : {2, 3})
        EXPECT_FALSE(minuteSheet(w).rowHidden(rowOf(w, line))) << line;
    EXPECT_EQ(minuteSheet(w).activeCell().row, rowOf(w, 4));
    EXPECT_EQ(tool("ID_Masquerledetaildesgroupes").state(), 0);
}

// With the kinds shown as columns the details cannot be folded away: a warning, the tool back up.
TEST_F(PosteMinuteDisplayTest, TheGroupDetailsStayShownWhileKindsAreShownAsColumns)
{
    Poste& w = openGrouped(MakeGroupedEstimate());
    w.Options.TheRowsAreShownGrouped = false;
    showMinute(w);
    // The flag is set by hand on a minute that has no kind columns; the refusal depends on the
    // flag, not on the columns themselves.
    w.Minute.Map.ThereAreRowInColsShown = true;
    // The tool is put down first, as a click would leave it, so that the final state of 0 shows it
    // was raised again.
    tool("ID_Masquerledetaildesgroupes").setState(1);
    // A message box has to be announced before the call that brings it up. An empty pending list
    // afterwards means that it appeared.
    testsupport::Ui().expectBox(Text(2065));
    w.MinuteTools().ShowTheRowsGrouped(true);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_FALSE(w.Options.TheRowsAreShownGrouped);
    EXPECT_FALSE(minuteSheet(w).rowHidden(rowOf(w, 3)));
    EXPECT_EQ(tool("ID_Masquerledetaildesgroupes").state(), 0);
}

TEST_F(PosteMinuteDisplayTest, AStrayGroupedLineShowsAsAnOrdinaryLineAndKeepsItsCode)
{
    const QString path = MakeGroupedEstimate();
    {
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        db.Execute(QStringLiteral("UPDATE Minute SET FreeField = '' WHERE LineNumber = 1"));
        db.Close();
    }
    Poste& w = openGrouped(path);
    showMinute(w);
    sheet::Sheet& s = minuteSheet(w);
    // Lines 2 and 3 follow no head.
    for (int line : {2, 3}) {
        EXPECT_FALSE(s.rowHidden(rowOf(w, line)));
        EXPECT_TRUE(s.text(rowOf(w, line), w.Minute.Map.TheIndexForGroupedStatus).isEmpty());
        // The code is ignored for display but stays in the record: showing the minute must not
        // rewrite it.
        EXPECT_EQ(storedFreeField(w, line).left(3), QStringLiteral("  G"));
    }
    EXPECT_EQ(cell(w, 3, minute::SlotTotalSupply), 30);
}

TEST_F(PosteMinuteDisplayTest, GroupBracketsAreDrawnBesideTheLevelsOfTheShownRows)
{
    Poste& w = openGrouped(MakeGroupedEstimate());
    w.Options.TheRowsAreShownGrouped = false;
    showMinute(w);
    ASSERT_EQ(w.Minute.Map.SHAREDColGroupStructure, column(w, LevelSlot));
    const int u = w.Minute.Map.SHAREDColGroupStructure;
    std::vector<std::tuple<double, double, double, double, int>> lines;
    // Order, positions and line weights are all compared, so a change in the drawing order fails
    // this test too.
    for (const sheet::DrawingObject& o : minuteSheet(w).objects())
        lines.emplace_back(o.x1, o.y1, o.x2, o.y2, o.lineWeight);
    const int head = rowOf(w, 1);
    // Positions are counted in columns and rows from the sheet's top left corner. Column u begins
    // at u - 1, and row r has its middle at r - 0.5.
    const double x2 = u - 1 + 0.16;
    const double end = u - 1 + 0.76;
    // The tick of level 1 starts at 0.08 of the column and those of level 2 at 0.16, and they end
    // together at 0.76. With the head on row 5, its middle is at 4.5 and the grouped rows have
    // theirs at 5.5 and 6.5.
    const std::vector<std::tuple<double, double, double, double, int>> expected = {
        {u - 1 + 0.08, head - 0.5, end, head - 0.5, 45}, // the head of the group: a heavy tick
        {x2, head + 0.5, end, head + 0.5, 15},
        {x2, head + 1.5, end, head + 1.5, 15},
        {x2, head - 0.5, x2, head + 1.5, 15}, // from the head's middle to the last grouped row
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(minuteSheet(w).format(head, column(w, minute::SlotDescription)).font.underline);
}

// The level is stored at once while the drawing waits for a timer, so the test looks at both
// moments: right after typing and once the timer has run.
TEST_F(PosteMinuteDisplayTest, ATypedLevelIsStoredAndTheTasksBracketsFollowOnTheTimer)
{
    Poste& w = openGrouped(MakeGroupedEstimate());
    w.Options.TheRowsAreShownGrouped = false;
    showMinute(w);
    const int u = w.Minute.Map.SHAREDColGroupStructure;
    ASSERT_GT(u, 0);
    const int head = rowOf(w, 1);
    const int last = rowOf(w, 4);
    // Looks for an object with exactly these corners; the order of drawing and the line weight
    // play no part here.
    const auto has = [&](double x1, double y1, double x2, double y2) {
        for (const sheet::DrawingObject& o : minuteSheet(w).objects())
            if (o.x1 == x1 && o.y1 == y1 && o.x2 == x2 && o.y2 == y2)
                return true;
        return false;
    };
    const double x2 = u - 1 + 0.16;
    const auto tickOfLast = [&] { return has(x2, last - 0.5, u - 1 + 0.76, last - 0.5); };
    const auto bracketToLast = [&] { return has(x2, head - 0.5, x2, last - 0.5); };
    ASSERT_FALSE(tickOfLast());

    test::Type(w, last, u, QStringLiteral("2"));
    EXPECT_EQ(test::Stored(w, GroupedTask, 4, "FreeUSERNumField02"), 2);
    EXPECT_EQ(minuteSheet(w).number(last, u), 2);
    EXPECT_TRUE(w.TimerGroupStructure.isActive());
    EXPECT_FALSE(tickOfLast()) << "the brackets wait for the timer";
    // The wait runs the event loop, without which the timer could not fire; it gives up after two
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tickOfLast(); }, 2000));
    EXPECT_TRUE(bracketToLast());
    // The redraw replaces the task's brackets. Were the old lines left in place, the shorter
    // upright would still be found under the new one.
    EXPECT_FALSE(has(x2, head - 0.5, x2, head + 1.5)) << "the old bracket is gone";
    EXPECT_FALSE(w.TimerGroupStructure.isActive());

    // A level beyond 9: refused with its message; nothing stored, no redraw due.
    testsupport::Ui().expectBox(Text(8179));
    test::Type(w, rowOf(w, 3), u, QStringLiteral("10"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(test::Stored(w, GroupedTask, 3, "FreeUSERNumField02"), 2);
    // The cell is put back to the stored level, so sheet and record still agree after the refusal.
    EXPECT_EQ(minuteSheet(w).number(rowOf(w, 3), u), 2);
    EXPECT_FALSE(w.TimerGroupStructure.isActive());

    // A view switch drops a redraw still due.
    test::Type(w, last, u, QStringLiteral("0"));
    // The redraw must be pending here, or the check after the view switch would prove nothing.
    ASSERT_TRUE(w.TimerGroupStructure.isActive());
    w.MenuStrip("A");
    EXPECT_FALSE(w.TimerGroupStructure.isActive());
}

TEST_F(PosteMinuteDisplayTest, HighlighterMarksOnMinuteLinesAreStoredPaintedAndSurviveSaveAndReopen)
{
    const QString path = MakeGroupedEstimate();
    Poste& w = openGrouped(path);
    w.Options.TheRowsAreShownGrouped = false;
    showMinute(w);
    selectLines(w, 2, 4);
    // Kept to show that a mark leaves the codes ahead of it, such as the G at index 2, as they
    // were.
    const QString before = storedFreeField(w, 2);
    w.SheetLayout().SetStabilo(3, 1); // "ID_Jaune"
    for (int line : {2, 3, 4}) {
        EXPECT_EQ(storedFreeField(w, line).mid(7, 1), QStringLiteral("Y")) << line;
        // The sheet's colours have red in the lowest byte, so 0x00FFFF is full red and green,
        // which is yellow.
        EXPECT_EQ(minuteSheet(w).format(rowOf(w, line), column(w, minute::SlotQuantity)).fill.foreground, 0x00FFFFu)
            << line;
    }
    // The letter belongs at index 7, but the stored string may be shorter. It is filled up with
    // spaces first: "  G" becomes "  G    Y".
    EXPECT_EQ(storedFreeField(w, 2).left(7), (before + QString(7, ' ')).left(7));
    // A grouped line marked yellow: its description takes the darker mark.
    EXPECT_EQ(minuteSheet(w).format(rowOf(w, 2), column(w, minute::SlotDescription)).fill.foreground, 0x00CFCFu);
    EXPECT_EQ(minuteSheet(w).format(rowOf(w, 1), column(w, minute::SlotDescription)).fill.foreground, 0xB2B2B2u);
    EXPECT_TRUE(w.NeedToSave);

    // The eraser on line 3 gives its row the columns' own colours back.
    selectLines(w, 3, 3);
    // Erasing writes a space over the letter instead of shortening the string, so the positions of
    // the other codes hold.
    w.SheetLayout().SetStabilo(0, 7);
    EXPECT_EQ(storedFreeField(w, 3).mid(7, 1), QStringLiteral(" "));
    EXPECT_NE(minuteSheet(w).format(rowOf(w, 3), column(w, minute::SlotQuantity)).fill.foreground, 0x00FFFFu);

    ASSERT_TRUE(w.Find<estimatefile::SharingWindow>()->SaveByFileCommand());
    // The window is marked as quitting before its slot is released, and w is not used after that.
    // The estimate is then opened afresh, so the colours checked below come from the saved file.
    w.Quitting = true;
    startup::ReleaseEstimateSlot(slot_);
    Poste& again = openGrouped(path);
    // openGrouped turns folding on again, so it is cleared a second time for the new window.
    again.Options.TheRowsAreShownGrouped = false;
    showMinute(again);
    EXPECT_EQ(minuteSheet(again).format(rowOf(again, 4), column(again, minute::SlotQuantity)).fill.foreground,
              0x00FFFFu);
    EXPECT_EQ(minuteSheet(again).format(rowOf(again, 2), column(again, minute::SlotQuantity)).fill.foreground,
              0x00FFFFu);
    EXPECT_NE(minuteSheet(again).format(rowOf(again, 3), column(again, minute::SlotQuantity)).fill.foreground,
              0x00FFFFu);
}

TEST_F(PosteMinuteDisplayTest, FontToolsSetTheirOwnAttributeOnly)
{
    Poste& w = openGrouped(MakeGroupedEstimate());
    w.Options.TheRowsAreShownGrouped = false;
    showMinute(w);
    selectLines(w, 4, 4);
    // The arguments stand for italic, bold and a third attribute: 1 sets, 0 clears and -1 leaves
    // the attribute alone. The two calls together give "XX " at indexes 4 to 6.
    w.SheetLayout().MinuteSetFont(1, -1, -1);
    w.SheetLayout().MinuteSetFont(-1, 1, -1);
    EXPECT_EQ(storedFreeField(w, 4).mid(4, 3), QStringLiteral("XX "));
    const sheet::Font font = minuteSheet(w).format(rowOf(w, 4), column(w, minute::SlotDescription)).font;
    EXPECT_TRUE(font.italic && font.bold && !font.underline);
    // Clearing italic blanks index 4 and keeps the bold mark behind it, which gives " X ".
    w.SheetLayout().MinuteSetFont(0, -1, -1);
    EXPECT_EQ(storedFreeField(w, 4).mid(4, 3), QStringLiteral(" X "));
    EXPECT_FALSE(minuteSheet(w).format(rowOf(w, 4), column(w, minute::SlotDescription)).font.italic);
}

TEST_F(PosteMinuteDisplayTest, FontToolsWaitWhileACellIsEdited)
{
    Poste& w = openGrouped(MakeGroupedEstimate());
    w.Options.TheRowsAreShownGrouped = false;
    showMinute(w);
    selectLines(w, 4, 4);
    minuteSheet(w).setActiveCell(rowOf(w, 4), column(w, minute::SlotDescription));
    // The cell is now being edited. The font command must answer with its message and leave the
    // codes blank.
    ASSERT_TRUE(w.F1Book1(2)->beginEdit(true));
    testsupport::Ui().expectBox(Text(6054));
    w.SheetLayout().MinuteSetFont(-1, 1, -1);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(storedFreeField(w, 4).mid(4, 3).trimmed(), QString());
    // Drops the edit so that the window is not left in the middle of one when the test ends.
    w.F1Book1(2)->abandonEdit();
}

TEST_F(PosteMinuteDisplayTest, TheHighlighterMarksTaskRowsAndLaysShapesOnTheBill)
{
    const QString path = MakeGroupedEstimate();
    Poste& w = openGrouped(path);
    int ticks = 0;
    // Stands in for the timer: the mark is applied at once and the calls are counted, so the test
    // has nothing to wait for. The function refers to ticks and w and must not outlive them.
    G().StartStabiloTimer = [&] {
        ++ticks;
        w.SheetLayout().ApplyHighlighterMark();
    };
    sheet::Sheet& tasks = w.EstimateBook().sheet(1);
    // Marking rows 3 and 4 of the task sheet: a drag over columns 2 to 6, then the release.
    w.SheetLayout().SetStabilo(3, 1);
    // On the minute a mark goes onto the selected lines straight away. Here choosing the tool arms
    // it, and the mark is laid when the mouse is released.
    EXPECT_EQ(G().HighlighterActive, 3);
    EXPECT_EQ(w.F1Book1(0)->MousePointer(), sheet::SheetView::CustomPointer);
    tasks.setSelection(sheet::Range{3, 2, 4, 6});
    Q_EMIT w.F1Book1(0)->MouseUp(1, 0, 10, 10); // the release of the drag
    EXPECT_EQ(ticks, 1);
    // One drag uses up the tool; a second mark would need it to be chosen again.
    EXPECT_EQ(G().HighlighterActive, 0);
    // The drag covered columns 2 to 6, yet the mark fills columns 1 to 4 of its rows whatever
    // columns were dragged over.
    for (int col = 1; col <= 6; ++col)
        EXPECT_EQ(tasks.format(3, col).fill.pattern, col <= 4 ? 2 : 0) << col;
    EXPECT_EQ(tasks.format(4, 1).fill.foreground, 0x0FFFFFu);
    EXPECT_TRUE(tasks.isProtected());

    // On the bill: a blue mark laid over the range dragged.
    w.MenuStrip(QStringLiteral("B"));
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    // Counted beforehand because the bill may already carry shapes of its own.
    const std::size_t shapes = bill.objects().size();
    w.SheetLayout().SetStabilo(2, 0);
    bill.setSelection(sheet::Range{4, 2, 5, 3});
    Q_EMIT w.F1Book1(0)->MouseUp(1, 0, 10, 10);
    ASSERT_EQ(bill.objects().size(), shapes + 1);
    const sheet::DrawingObject& mark = bill.objects().back();
    // The range covers rows 4 to 5 and columns 2 to 3. Its edges, counted from 0, are therefore x
    // from 1 to 3 and y from 3 to 5.
    EXPECT_EQ(std::tuple(mark.x1, mark.y1, mark.x2, mark.y2), std::tuple(1.0, 3.0, 3.0, 5.0));
    EXPECT_EQ(mark.lineColor, 0xFFFF00u);
    // Cleared before the window is released, since the function still refers to w.
    G().StartStabiloTimer = nullptr;

    ASSERT_TRUE(w.Find<estimatefile::SharingWindow>()->SaveByFileCommand());
    w.Quitting = true;
    startup::ReleaseEstimateSlot(slot_);
    Poste& again = openGrouped(path);
    EXPECT_EQ(again.EstimateBook().sheet(1).format(4, 2).fill.foreground, 0x0FFFFFu);
    EXPECT_EQ(again.EstimateBook().sheet(2).objects().size(), shapes + 1);
}

TEST_F(PosteMinuteDisplayTest, TheScenarioAndSharingColumnsFollowTheOptions)
{
    Poste& w = openGrouped(MakeGroupedEstimate());
    sheet::Sheet& tasks = w.EstimateBook().sheet(1);
    EXPECT_EQ(tasks.colCount(), 9);
    w.Options.TheSimColsAreShown = true;
    w.Options.Scenario1 = QStringLiteral("Option base sans mur");
    // The changed options show once the task view is entered again, hence the trip to the bill and
    // back.
    w.MenuStrip(QStringLiteral("B"));
    w.MenuStrip(QStringLiteral("A"));
    EXPECT_EQ(tasks.colCount(), 46);
    // The heading takes the beginning of the scenario's name, not the whole of it.
    EXPECT_EQ(tasks.text(1, 42), QStringLiteral("Option base"));
    EXPECT_FALSE(w.PriceState.InternalQTIsOk);
}

// With lines shown through their kind columns, a selection in the minute brings the focus back to it.
TEST_F(PosteMinuteDisplayTest, ASelectionAmongKindColumnsGivesTheFocusBackToTheMinute)
{
    startup::BuildMinuteFieldTable();
    Poste& w = open(MakeKindEstimate());
    // Kinds 3 and 4 are listed by their own number and labour rates by 100 plus theirs, so 102 is
    // rate 2. The list has to be in place before the minute is shown, because the columns are laid
    // out from it.
    G().Estimates.KindColumnSettings[std::size_t(w.QuotationID)][0] = {3, 4, 102};
    showMinute(w);
    ASSERT_TRUE(w.Minute.Map.ThereAreRowInColsShown);
    sheet::SheetView& view = *w.F1Book1(2);
    // Made a child of the window because focusWidget() reports on the window's own descendants. It
    // also answers when the window is not the active one.
    QLineEdit elsewhere(&w);
    elsewhere.show();
    elsewhere.setFocus();
    ASSERT_EQ(w.focusWidget(), &elsewhere);
    minuteSheet(w).setSelection(sheet::Range::cell(rowOf(w, 1), 5));
    Q_EMIT view.SelChange();
    EXPECT_EQ(w.focusWidget(), &view);

    // Without kind columns the focus stays where it is.
    w.Minute.Map.ThereAreRowInColsShown = false;
    elsewhere.setFocus();
    Q_EMIT view.SelChange();
    EXPECT_EQ(w.focusWidget(), &elsewhere);
}

TEST_F(PosteMinuteDisplayTest, ARunOfLinesShowsOnOneRowThroughItsKindColumns)
{
    startup::BuildMinuteFieldTable();
    Poste& w = open(MakeKindEstimate());
    auto& kinds = G().Estimates.KindColumnSettings[std::size_t(w.QuotationID)];
    kinds[0] = {3, 4, 102}; // supply kinds 3 and 4, labour rate 2
    kinds[1] = {minute::AppendedLocationBase, minute::AppendedLocationBase + 1, minute::AppendedLocationBase + 2};
    auto& definitions = G().Estimates.ColumnDefs[std::size_t(w.QuotationID)];
    definitions[minute::SlotUnit].PositionOfField = 3;
    definitions[minute::SlotUnit].AllowEntry = 2; // locked by the user
    showMinute(w);
    ASSERT_TRUE(w.Minute.Map.ThereAreRowInColsShown);
    const minute::ColumnMap& map = w.Minute.Map;
    sheet::Sheet& s = minuteSheet(w);
    const int status = map.TheIndexForGroupedStatus;
    const int merged = rowOf(w, 1);
    const int kind3 = map.SupplyKindFirstColumn[3];
    const int kind4 = map.SupplyKindFirstColumn[4];
    const int rate2 = map.HourKindFirstColumn[2];
    EXPECT_EQ(s.text(merged, status), QStringLiteral("C"));
    // The head's own kind is not copied: its cell is a formula pointing at the price column of the
    // same row, so the two cannot differ. The other kinds take their figures from the lines merged
    // into the row.
    EXPECT_EQ(s.formula(merged, kind3),
              startup::ColumnNumberToLetters(column(w, minute::SlotPricePerUnit)) + QString::number(merged));
    EXPECT_EQ(s.number(merged, kind3), 4);
    EXPECT_EQ(s.number(merged, kind4), 6);
    EXPECT_EQ(s.number(merged, rate2), 1.5);
    EXPECT_TRUE(s.text(merged, rate2 + 2).isEmpty()) << "a coefficient of 1 is not written";
    for (int line : {2, 3}) {
        EXPECT_TRUE(s.rowHidden(rowOf(w, line))) << line;
        EXPECT_EQ(s.text(rowOf(w, line), status), QStringLiteral("H"));
    }
    EXPECT_EQ(cell(w, 1, minute::SlotTotalSupply), 10);
    EXPECT_EQ(cell(w, 1, minute::SlotTotalTime), 1.5);
    EXPECT_EQ(cell(w, 1, minute::SlotTotalAmountForTime), 67.5);
    // A second line of kind 3 cannot join: it shows on its own row, and the line keeps its run code.
    EXPECT_FALSE(s.rowHidden(rowOf(w, 4)));
    EXPECT_TRUE(s.text(rowOf(w, 4), status).isEmpty());
    EXPECT_EQ(s.formula(rowOf(w, 4), kind3),
              startup::ColumnNumberToLetters(column(w, minute::SlotPricePerUnit)) + QString::number(rowOf(w, 4)));
    dao::Recordset stored = w.WPRObject.OpenRecordset(
        QStringLiteral("SELECT EncodingFreeNumField FROM Minute WHERE TaskIndex = ? AND LineNumber = 4"), {GroupedTask},
        dao::dbOpenSnapshot);
    EXPECT_EQ(stored(0).Value().toInt(), 2);
    // The task's total counts every line once.
    EXPECT_EQ(s.number(rowOf(w, 4) + 1, column(w, minute::SlotTotalSupply)), 12);
    // Code texts show the number first while kind columns are shown.
    EXPECT_TRUE(s.text(merged, column(w, minute::SlotSupplyKind)).startsWith(QLatin1String("03 - ")));
    // Typing goes through the kind columns: the user's entry lock gives way on the sheet and stays in the definitions.
    EXPECT_FALSE(s.format(rowOf(w, 4), column(w, minute::SlotUnit)).locked);
    // Leaving the minute must not write the loosened lock back, so the user's setting of 2 is read
    // again after the switch.
    w.MenuStrip(QStringLiteral("A"));
    EXPECT_EQ(definitions[minute::SlotUnit].AllowEntry, 2);
}

// Kind columns of supply kinds 3 to 6 and labour rate 2 over the run of MakeKindEstimate.
class PosteKindColumnTypingTest : public PosteMinuteDisplayTest {
protected:
    // Kinds 5 and 6 have a column but no line in the estimate. A price typed there has to find a
    // free companion or create one.
    Poste& openKinds()
    {
        startup::BuildMinuteFieldTable();
        Poste& w = open(MakeKindEstimate());
        G().Estimates.KindColumnSettings[std::size_t(w.QuotationID)][0] = {3, 4, 5, 6, 102};
        showMinute(w);
        return w;
    }
    // Types into the first column of the kind, on the row where the line stands at the moment of
    // the call. The line may be a head that shows others merged into it.
    void typeKind(Poste& w, int line, int kind, const QString& text)
    {
        test::Type(w, rowOf(w, line), w.Minute.Map.SupplyKindFirstColumn[std::size_t(kind)], text);
    }
    int lineCount(Poste& w)
    {
        dao::Recordset r = w.WPRObject.OpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM Minute WHERE TaskIndex = ? AND LineNumber > 0"), {GroupedTask},
            dao::dbOpenSnapshot);
        return r(0).Value().toInt();
    }
    double stored(Poste& w, int line, const char* field) { return test::Stored(w, GroupedTask, line, field); }
};

// A price typed on a head's row goes to the companion of that kind if there is one, else to a
// companion whose supply side is empty, else to a new line. The three prices typed here take these
// ways in turn and bring the task to 4 + 15 + 8 + 12.5 + 2 = 41.5.
TEST_F(PosteKindColumnTypingTest, APriceOfAnotherKindGoesIntoItsCompanionLine)
{
    Poste& w = openKinds();
    ASSERT_TRUE(w.Minute.Map.ThereAreRowInColsShown);
    // The companion of kind 4 takes the price; no line is created.
    typeKind(w, 1, 4, QStringLiteral("15"));
    EXPECT_EQ(stored(w, 2, "PricePerUnit"), 15);
    EXPECT_EQ(stored(w, 1, "PricePerUnit"), 4) << "the head keeps its own kind's price";
    EXPECT_EQ(lineCount(w), 4);
    // Kind 5 has no companion: the labour-only companion, empty on the supply side, takes it.
    typeKind(w, 1, 5, QStringLiteral("8"));
    EXPECT_EQ(stored(w, 3, "PricePerUnit"), 8);
    EXPECT_EQ(stored(w, 3, "SupplyKind"), 5);
    EXPECT_EQ(stored(w, 3, "TimePerUnit"), 1.5);
    EXPECT_EQ(lineCount(w), 4);
    // Kind 6 finds no free companion: a new line follows the head and the others move down.
    typeKind(w, 1, 6, QStringLiteral("12,5"));
    // The comma in "12,5" is read as the decimal sign. The new line takes number 2, so the stored
    // numbers used so far are shifted by one from here on.
    ASSERT_EQ(lineCount(w), 5);
    EXPECT_EQ(stored(w, 2, "PricePerUnit"), 12.5);
    EXPECT_EQ(stored(w, 2, "SupplyKind"), 6);
    EXPECT_EQ(stored(w, 2, "EncodingFreeNumField"), 2);
    EXPECT_EQ(stored(w, 1, "EncodingFreeNumField"), 1);
    EXPECT_EQ(stored(w, 3, "SupplyKind"), 4) << "the former line 2 moved down";
    EXPECT_EQ(stored(w, 5, "PricePerUnit"), 2) << "the former line 4 moved down";
    // The task's total counts the new price once.
    EXPECT_EQ(test::Stored(w, GroupedTask, 0, "TotalSupply"), 4 + 15 + 8 + 12.5 + 2);
}

// A text typed on a head row goes into its companion lines.
// A run shown on one row is selected whole: an edit of its row reaches the lines merged into it,
// and the selection keeps as many visible rows after the edit.
TEST_F(PosteKindColumnTypingTest, ALineEditOnARunsRowTakesItsMergedLines)
{
    Poste& w = openKinds();
    sheet::Sheet& s = minuteSheet(w);
    s.setActiveCell(rowOf(w, 1), 5);
    // One row is selected, though it stands for three lines.
    s.setSelection(sheet::Range::rows(rowOf(w, 1), rowOf(w, 1)));
    w.MinuteView().MMnuEditItem_Click(13); // group for printing
    EXPECT_EQ(storedFreeField(w, 1).mid(2, 1), QStringLiteral("F"));
    EXPECT_EQ(storedFreeField(w, 2).mid(2, 1), QStringLiteral("G"));
    EXPECT_EQ(storedFreeField(w, 3).mid(2, 1), QStringLiteral("G"));
    EXPECT_EQ(s.activeCell().row, rowOf(w, 1));
    // Three lines were changed but two of them are hidden, so the count of visible rows stays at
    // 1.
    EXPECT_EQ(w.Minute.VisibleSelectedRows, 1);
    EXPECT_EQ(s.selection().areas.front().row2, rowOf(w, 1));
}

TEST_F(PosteKindColumnTypingTest, ATextTypedOnAHeadRowGoesIntoItsCompanionLines)
{
    Poste& w = openKinds();
    const int description = w.Minute.Map.GetTheColFromField(minute::SlotDescription);
    ASSERT_GT(description, 0);
    test::Type(w, rowOf(w, 1), description, QStringLiteral("Câble \"R2V\""));
    for (int line : {1, 2, 3}) {
        EXPECT_EQ(test::StoredValue(w, GroupedTask, line, "Description").toString(), QStringLiteral("Câble 'R2V'"))
            << line;
        EXPECT_EQ(w.MinuteView().MinuteBook().sheet(1).text(rowOf(w, line), description), QStringLiteral("Câble 'R2V'"))
            << line;
    }
}

TEST_F(PosteKindColumnTypingTest, ANewCompanionHoldsNeutralPartsAndGoesWhenItsPriceIsCleared)
{
    Poste& w = openKinds();
    // Line 4 (kind 3, on its own row, last of its task) gets a price of kind 5.
    typeKind(w, 4, 5, QStringLiteral("7"));
    ASSERT_EQ(lineCount(w), 5);
    struct Expected {
        const char* field;
        double value;
    };
    // Neutral means 0 for amounts and kinds and 1 for coefficients, so the line adds its price of
    // 7 and no labour or discount.
    for (const Expected& e : {Expected{"PricePerUnit", 7},
                              {"SupplyKind", 5},
                              {"LocalDouble", 0},
                              {"PriceOff", 0},
                              {"CoeffOnPrice", 1},
                              {"TimePerUnit", 0},
                              {"TimeKind", 0},
                              {"CoeffOnTime", 1},
                              {"Quantity", 1},
                              {"EncodingFreeNumField", 2}})
        EXPECT_EQ(stored(w, 5, e.field), e.value) << e.field;
    EXPECT_EQ(stored(w, 4, "PricePerUnit"), 2);
    sheet::Sheet& s = minuteSheet(w);
    EXPECT_TRUE(s.rowHidden(rowOf(w, 5)));
    EXPECT_EQ(s.number(rowOf(w, 4), w.Minute.Map.SupplyKindFirstColumn[5]), 7);
    // Clearing the price removes the emptied companion; the head keeps its own.
    typeKind(w, 4, 5, QStringLiteral("0"));
    // The companion held nothing besides its price, so clearing the price deletes the line and the
    // count returns to 4.
    EXPECT_EQ(lineCount(w), 4);
    EXPECT_EQ(stored(w, 4, "PricePerUnit"), 2);
    EXPECT_EQ(stored(w, 4, "SupplyKind"), 3);
}

TEST_F(PosteKindColumnTypingTest, RefusedValuesChangeNothing)
{
    Poste& w = openKinds();
    const int row = rowOf(w, 4);
    const int kind6 = w.Minute.Map.SupplyKindFirstColumn[6];
    // 0 for a kind that has no companion and is not the head's.
    typeKind(w, 4, 6, QStringLiteral("0"));
    // Out of range, and not a number.
    testsupport::Ui().expectBox(Text(5485));
    // Each refused text has its own message, announced just before it is typed. The 0 above is
    // ignored without one.
    typeKind(w, 4, 6, QStringLiteral("-3"));
    testsupport::Ui().expectBox(Text(4866));
    typeKind(w, 4, 6, QStringLiteral("abc"));
    EXPECT_EQ(lineCount(w), 4);
    EXPECT_EQ(stored(w, 4, "SupplyKind"), 3);
    EXPECT_TRUE(minuteSheet(w).text(row, kind6).isEmpty());
}

TEST_F(PosteKindColumnTypingTest, ALineWithoutSupplyTakesThePriceItselfAndItsKindCellRefersToIt)
{
    const QString path = MakeKindEstimate();
    {
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        db.Execute(QStringLiteral("UPDATE Minute SET PricePerUnit = 0, SupplyKind = 0, LocalDouble = 0, "
                                  "TotalSupply = 0, TotalCost = 0 WHERE LineNumber = 4"));
        db.Close();
    }
    startup::BuildMinuteFieldTable();
    Poste& w = open(path);
    G().Estimates.KindColumnSettings[std::size_t(w.QuotationID)][0] = {3, 4, 5, 6, 102};
    showMinute(w);
    // The supply side of the line is empty, so the price goes there and no companion is made. Its
    // kind changes from 0 to 6.
    typeKind(w, 4, 6, QStringLiteral("9"));
    EXPECT_EQ(lineCount(w), 4);
    EXPECT_EQ(stored(w, 4, "PricePerUnit"), 9);
    EXPECT_EQ(stored(w, 4, "SupplyKind"), 6);
    const int row = rowOf(w, 4);
    // As the line is now of kind 6 itself, the cell refers to its price column just as a head's
    // own kind does.
    EXPECT_EQ(minuteSheet(w).formula(row, w.Minute.Map.SupplyKindFirstColumn[6]),
              startup::ColumnNumberToLetters(column(w, minute::SlotPricePerUnit)) + QString::number(row));
    EXPECT_EQ(minuteSheet(w).number(row, w.Minute.Map.SupplyKindFirstColumn[6]), 9);
    EXPECT_EQ(stored(w, 4, "TotalSupply"), 9);
}

// The minute's picture, bracketed then grouped, with two lines marked by the
// highlighter: each marked row that shows is painted in its marker's colour,
// beside the level column. The pictures are kept in the test's folder.
TEST_F(PosteMinuteDisplayTest, TheMinutePicturePaintsTheMarkedLinesInTheirColours)
{
    Poste& w = openGrouped(MakeGroupedEstimate());
    w.Options.TheRowsAreShownGrouped = false;
    showMinute(w);
    selectLines(w, 2, 2);
    w.SheetLayout().SetStabilo(minute::Yellow, 1);
    selectLines(w, 4, 4);
    w.SheetLayout().SetStabilo(minute::Green, 5);
    selectLines(w, 1, 1); // the selection's tint off the marked rows
    // A fixed size makes the picture large enough for the least width and height checked below.
    w.resize(1200, 500);
    // The expected screen colours, here in the usual order of red, green and blue.
    const struct {
        int line;
        QColor colour;
    } marks[] = {{2, QColor(255, 255, 0)}, {4, QColor(0, 255, 0)}};
    // The level column beside the description; the picture saved, then its marked rows that show.
    const auto look = [&](const char* file, int rowsShown) {
        SCOPED_TRACE(file);
        sheet::SheetView& view = *w.F1Book1(2);
        // Scrolls so that the column just before the levels comes first and the brackets are in
        // the picture.
        minuteSheet(w).setTopLeft(1, w.Minute.Map.SHAREDColGroupStructure - 1);
        const QImage image = view.grab().toImage();
        ASSERT_TRUE(image.save(testsupport::Home() + QLatin1String(file)));
        EXPECT_GE(image.width(), 600);
        EXPECT_GE(image.height(), 200);
        // The picture covers the whole view, headings and frame included, while cell positions
        // count from the viewport. The offset leads from one to the other.
        const QPoint offset = view.viewport()->geometry().topLeft();
        int shown = 0;
        for (const auto& mark : marks) {
            const int row = rowOf(w, mark.line);
            ASSERT_GT(row, 0) << mark.line;
            if (minuteSheet(w).rowHidden(row))
                continue;
            // Counted so that a row hidden by mistake, and therefore skipped, still fails the
            // check at the end.
            ++shown;
            // Across the row's band, whatever columns the view scrolled to.
            const int y = view.layout().cellRect(row, 1, row, 1).translated(offset).center().y();
            int painted = 0;
            for (int x = offset.x(); x < image.width(); ++x)
                painted += image.pixelColor(x, y) == mark.colour;
            // A minimum is asked for rather than the full width, since text, grid lines and the
            // darker description of a grouped line have other colours.
            EXPECT_GT(painted, 100) << mark.line;
        }
        EXPECT_EQ(shown, rowsShown);
    };
    look("minute-brackets.png", 2);
    // Grouped, line 2 is folded under the head of its group.
    w.Options.TheRowsAreShownGrouped = true;
    w.MinuteView().FullyRebindTheODBC();
    look("minute-grouped.png", 1);
}

} // namespace
} // namespace estimatewindow
