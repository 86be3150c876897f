// Which minute lines show on one row in the kind columns (the run marks), the
// minute's statistics and the command that shows every minute again.
#include "estimatewindow/Poste.h"

#include "database/Globals.h"
#include "estimate/minute/MinuteCodeTexts.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/minute/MinuteTypedValues.h"
#include "MinuteTyping.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "PosteFixture.h"
#include "printing/Recaps.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace estimatewindow {
namespace {

using startup::G;
using startup::Text;

// A line of a minute: its article, its supply kind and price, its labour rate and
// time, its quantity, group mark (FreeField) and selling price.
struct RunLine {
    QString description;
    int supplyKind;
    double price;
    int labourKind = 0;
    double time = 0;
    double quantity = 1;
    QString flags = {};
    double sellingPrice = 0;
    int mark = 9; // EncodingFreeNumField as an earlier session left it
};

QString TaskKey(int task)
{
    return QStringLiteral("01") + QString::number(task).rightJustified(2, QLatin1Char('0')) +
           QString(12, QLatin1Char('0'));
}

// Tasks 1..n at the first level, task i holding the lines of minutes[i - 1].
QString MakeRunEstimate(const std::vector<std::vector<RunLine>>& minutes)
{
    std::vector<tasks::test::TaskSpec> tree = {{tasks::RootKey, 0, QString()}};
    for (int i = 1; i <= int(minutes.size()); ++i)
        tree.push_back({TaskKey(i), i, QString::number(i)});
    const QString path = tasks::test::MakeEstimate(QStringLiteral("Runs"), tree);
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    db.Execute(QStringLiteral("UPDATE CurrencyTable SET MoneyDescription = 'EUR', KMoneyVersusBasis = 1 "
                              "WHERE LineNumberDouble = 5"));
    db.Execute(QStringLiteral("DELETE FROM Minute"));
    dao::Recordset records = db.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    for (int i = 1; i <= int(minutes.size()); ++i) {
        std::vector<RunLine> lines = minutes[std::size_t(i - 1)];
        lines.insert(lines.begin(), RunLine{QString::number(i), 0, 0, 0, 0, 0});
        for (int n = 0; n < int(lines.size()); ++n) {
            const RunLine& l = lines[std::size_t(n)];
            records.AddNew();
            records("TaskIndex").setValue(TaskKey(i));
            records("LineNumber").setValue(n);
            records("Description").setValue(l.description);
            records("Quantity").setValue(l.quantity);
            records("SupplyKind").setValue(l.supplyKind);
            records("PricePerUnit").setValue(l.price);
            records("LocalDouble").setValue(l.price > 0 ? 5 : 0);
            records("TimeKind").setValue(l.labourKind);
            records("TimePerUnit").setValue(l.time);
            records("CoeffOnPrice").setValue(1);
            records("CoeffOnTime").setValue(1);
            records("EncodingFreeNumField").setValue(n > 0 ? l.mark : 0);
            records("FreeField").setValue(l.flags);
            records("LineSellingPrice").setValue(l.sellingPrice);
            records.Update();
        }
    }
    records.Close();
    db.Close();
    return path;
}

class PosteMinuteRowsTest : public test::PosteFixture {
protected:
    // The estimate with kind columns for supply kinds 2 and 5 and labour rate 2, its first minute shown.
    Poste& openWithKindColumns(const QString& path)
    {
        Poste& w = openMinute(path, true);
        EXPECT_TRUE(w.Minute.Map.ThereAreRowInColsShown);
        return w;
    }
    Poste& openMinute(const QString& path, bool kindColumns = false)
    {
        startup::BuildMinuteFieldTable();
        Poste& w = open(path);
        if (kindColumns)
            G().Estimates.KindColumnSettings[std::size_t(w.QuotationID)][0] = {2, 5, 102};
        showMinuteOf(w, 1);
        EXPECT_EQ(w.TheWhereAmIString, QStringLiteral("M"));
        return w;
    }
    static std::vector<int> marks(Poste& w, int task)
    {
        std::vector<int> found;
        dao::Recordset r = w.WPRObject.OpenRecordset(
            QStringLiteral("SELECT EncodingFreeNumField FROM Minute WHERE TaskIndex = ? AND LineNumber > 0 "
                           "ORDER BY LineNumber"),
            {TaskKey(task)}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found.push_back(r(0).Value().toInt());
        return found;
    }
    static QStringList descriptions(Poste& w, int task)
    {
        QStringList found;
        dao::Recordset r = w.WPRObject.OpenRecordset(
            QStringLiteral("SELECT Description FROM Minute WHERE TaskIndex = ? AND LineNumber > 0 ORDER BY LineNumber"),
            {TaskKey(task)}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found << r(0).Value().toString();
        return found;
    }
    static int rowOf(Poste& w, int task, int line)
    {
        const sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
        for (int row = 1; row <= s.lastRow(); ++row)
            if (s.text(row, minute::TaskKeyColumn) == TaskKey(task) &&
                s.number(row, minute::LineNumberSheetColumn) == line)
                return row;
        return 0;
    }
    static void selectLines(Poste& w, int task, int first, int last)
    {
        sheet::Selection selection;
        selection.areas = {{rowOf(w, task, first), 1, rowOf(w, task, last), sheet::MaxCols}};
        selection.active = {rowOf(w, task, first), 4};
        w.MinuteView().MinuteBook().sheet(1).setSelection(selection);
    }
};

// Every minute is marked again by the cost-price recalculation: a line joins the
// run above it when it is the same article (texts case-blind, same quantity) with
// kinds that each have a kind column and that the run does not hold yet.
TEST_F(PosteMinuteRowsTest, TheRecalculationMarksRunsOfOneArticleOverTheKindColumns)
{
    const QString cable = QStringLiteral("Câble");
    struct Case {
        const char* what;
        std::vector<RunLine> lines;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"kinds 2 and 5", {{cable, 2, 4}, {cable, 5, 6}}, {1, 2}},
        {"kind 7 has no column", {{cable, 2, 4}, {cable, 7, 6}}, {0, 0}},
        {"kinds 2, 5, 2: the third starts a run", {{cable, 2, 4}, {cable, 5, 6}, {cable, 2, 3}}, {1, 2, 0}},
        {"a labour line and an article in capitals", {{cable, 2, 4}, {QStringLiteral("CÂBLE"), 0, 0, 2, 1.5}}, {1, 2}},
        {"another quantity", {{cable, 2, 4}, {cable, 5, 6, 0, 0, 2}}, {0, 0}},
        {"another article", {{cable, 2, 4}, {QStringLiteral("Gaine"), 5, 6}}, {0, 0}},
        {"an empty companion stays outside the open minute",
         {{cable, 2, 4}, {cable, 5, 0}, {cable, 0, 0, 2, 1}},
         {1, 2, 2}},
    };
    std::vector<std::vector<RunLine>> minutes;
    for (const Case& c : cases)
        minutes.push_back(c.lines);
    Poste& w = openWithKindColumns(MakeRunEstimate(minutes));

    w.MinuteView().MMnuCalcItem_Click(4);

    for (int i = 0; i < int(cases.size()); ++i)
        EXPECT_EQ(marks(w, i + 1), cases[std::size_t(i)].expected) << cases[std::size_t(i)].what;
    EXPECT_EQ(descriptions(w, 7).size(), 3) << "nothing is deleted outside the open minute";
}

// The open minute's recalculation after a line is deleted drops an empty companion
// and closes the numbers up; the run shows on one row again.
TEST_F(PosteMinuteRowsTest, AnEmptyCompanionOfTheOpenMinuteGoesWhenItIsRecalculated)
{
    const QString cable = QStringLiteral("Câble");
    const std::vector<RunLine> lines = {
        {cable, 2, 4}, {cable, 5, 0}, {cable, 0, 0, 2, 1.5}, {QStringLiteral("Pose"), 2, 3}};
    Poste& w = openWithKindColumns(MakeRunEstimate({lines, lines}));
    selectLines(w, 1, 4, 4);

    w.MinuteView().MMnuEditItem_Click(8);

    EXPECT_EQ(descriptions(w, 1), QStringList({cable, cable}));
    EXPECT_EQ(marks(w, 1), (std::vector<int>{1, 2}));
    EXPECT_EQ(test::Stored(w, TaskKey(1), 2, "TimePerUnit"), 1.5);
    EXPECT_EQ(descriptions(w, 2).size(), 4) << "another minute keeps its lines";
    const sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    const int status = w.Minute.Map.TheIndexForGroupedStatus;
    EXPECT_EQ(s.text(rowOf(w, 1, 1), status), QStringLiteral("C"));
    EXPECT_TRUE(s.rowHidden(rowOf(w, 1, 2)));
    EXPECT_EQ(s.text(rowOf(w, 1, 2), status), QStringLiteral("H"));
}

// While kind columns are shown, kind codes read number first in the cells and the picker
// lists whatever the estimate chose, and no column keeps its entry lock; the estimate's
// choices stay as they were and come back once the kind columns are gone.
TEST_F(PosteMinuteRowsTest, KindColumnsShowCodesNumberFirstAndLockNoColumn)
{
    startup::BuildMinuteFieldTable();
    Poste& w = open(MakeRunEstimate({{{QStringLiteral("Câble"), 2, 4}}}));
    w.Options.ThirdEnvirWord |= minute::NameFirstBit;
    G().Estimates.SupplyKindNames[std::size_t(w.QuotationID)][2] = QStringLiteral("Câbles");
    G().Estimates.ColumnDefs[std::size_t(w.QuotationID)][minute::SlotQuantity].AllowEntry = minute::LockedEntry;
    G().Estimates.ViewColumnDefs[std::size_t(w.QuotationID)][minute::SlotQuantity].AllowEntry = minute::LockedEntry;
    auto& kinds = G().Estimates.KindColumnSettings[std::size_t(w.QuotationID)][0];
    kinds = {2, 5};
    showMinuteOf(w, 1);
    ASSERT_TRUE(w.Minute.Map.ThereAreRowInColsShown);
    const sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    const int quantity = w.Minute.Map.GetTheColFromField(minute::SlotQuantity);
    ASSERT_GT(quantity, 0);
    ASSERT_FALSE(w.Minute.SupplyList.isEmpty());
    EXPECT_EQ(w.Minute.SupplyList.front(), QStringLiteral("02 - Câbles"));
    EXPECT_TRUE(s.canEdit(rowOf(w, 1, 1), quantity));

    kinds = {};
    w.Minute.ODBCIsBinded = false;
    w.MinuteView().BindToODBC(false);

    ASSERT_FALSE(w.Minute.Map.ThereAreRowInColsShown);
    EXPECT_EQ(w.Minute.SupplyList, QStringList{QStringLiteral("Câbles [02]")});
    EXPECT_FALSE(s.canEdit(rowOf(w, 1, 1), quantity));
    EXPECT_EQ(G().Estimates.ViewColumnDefs[std::size_t(w.QuotationID)][minute::SlotQuantity].AllowEntry,
              minute::LockedEntry);
    EXPECT_TRUE(w.Options.ThirdEnvirWord & minute::NameFirstBit);
}

// A price typed into a kind column of a run's row brings the head line's article
// into the companion lines it passes, so that the run stays one at the next marking.
TEST_F(PosteMinuteRowsTest, APriceTypedInAKindColumnRepeatsTheHeadsArticleInItsCompanions)
{
    const QString cable = QStringLiteral("Câble");
    Poste& w = openWithKindColumns(MakeRunEstimate(
        {{{cable, 2, 4, 0, 0, 1, {}, 0, 1}, {QStringLiteral("Câble ancien"), 5, 6, 0, 0, 1, {}, 0, 2}}}));
    ASSERT_TRUE(w.MinuteView().MinuteBook().sheet(1).rowHidden(rowOf(w, 1, 2)));

    test::Type(w, rowOf(w, 1, 1), w.Minute.Map.SupplyKindFirstColumn[5], QStringLiteral("7"));

    EXPECT_EQ(descriptions(w, 1), QStringList({cable, cable}));
    EXPECT_EQ(test::Stored(w, TaskKey(1), 2, "PricePerUnit"), 7);
    EXPECT_EQ(test::Stored(w, TaskKey(1), 1, "PricePerUnit"), 4);
    EXPECT_EQ(marks(w, 1), (std::vector<int>{1, 2}));
}

// With kinds in columns a run's head takes its price in its kind column, not in the price
// column, and a kind column refuses a priced line whose supply kind has no column.
TEST_F(PosteMinuteRowsTest, KindColumnsRefuseTheEditsTheyCannotHold)
{
    Poste& w = openWithKindColumns(
        MakeRunEstimate({{{QStringLiteral("Câble"), 2, 4, 0, 0, 1, {}, 0, 1}, {QStringLiteral("Vis"), 3, 6}}}));
    const sheet::Sheet& sheet = w.MinuteView().MinuteBook().sheet(1);
    sheet::SheetView& view = *w.F1Book1(2);
    const int head = rowOf(w, 1, 1);
    ASSERT_EQ(sheet.text(head, w.Minute.Map.TheIndexForGroupedStatus), QStringLiteral("C"));
    const struct {
        int row;
        int column;
        int message;
    } refused[] = {{head, w.Minute.Map.GetTheColFromField(minute::SlotPricePerUnit), 4347},
                   {rowOf(w, 1, 2), w.Minute.Map.SupplyKindFirstColumn[2], 6548}};
    for (const auto& edit : refused) {
        SCOPED_TRACE(edit.message);
        ASSERT_GE(edit.column, 4);
        testsupport::Ui().expectBox(Text(edit.message));
        w.MinuteView().MinuteBook().sheet(1).setActiveCell(edit.row, edit.column);
        EXPECT_FALSE(view.beginEdit(true));
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    }
    EXPECT_EQ(test::Stored(w, TaskKey(1), 1, "PricePerUnit"), 4);
    EXPECT_EQ(test::Stored(w, TaskKey(1), 2, "PricePerUnit"), 6);

    test::Type(w, head, w.Minute.Map.SupplyKindFirstColumn[2], QStringLiteral("5"));
    EXPECT_EQ(test::Stored(w, TaskKey(1), 1, "PricePerUnit"), 5);
}

// The right button on the checked box asks for the debug mode of the kind columns: the
// lines of a run then show on rows of their own with their figures and status letters.
TEST_F(PosteMinuteRowsTest, TheDebugModeShowsTheLinesOfARunWithTheirOwnFigures)
{
    const QString cable = QStringLiteral("Câble");
    Poste& w = openWithKindColumns(
        MakeRunEstimate({{{cable, 2, 4}, {cable, 5, 6}, {cable, 0, 0, 2, 1.5}, {QStringLiteral("Pose"), 2, 3}}}));
    w.MinuteView().MMnuCalcItem_Click(4);
    const sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    const int supply = w.Minute.Map.GetTheColFromField(minute::SlotTotalSupply);
    const int time = w.Minute.Map.GetTheColFromField(minute::SlotTotalTime);
    const auto own = [&](int line, const char* field) { return test::Stored(w, TaskKey(1), line, field); };
    const auto merged = [&] {
        EXPECT_EQ(s.number(rowOf(w, 1, 1), supply), own(1, "TotalSupply") + own(2, "TotalSupply"));
        EXPECT_EQ(s.number(rowOf(w, 1, 1), time), own(3, "TotalTime"));
        for (int line : {2, 3})
            EXPECT_TRUE(s.rowHidden(rowOf(w, 1, line))) << line;
        EXPECT_TRUE(s.rowHeading(rowOf(w, 1, 2)) != QStringLiteral("H"));
    };
    ASSERT_GT(own(2, "TotalSupply"), 0);
    merged();
    const QString question = QStringLiteral("Activate debug mode?");

    // No: the mode stays off.
    testsupport::Ui().expectBox(question, ui::vbNo);
    QTest::mouseClick(w.MinuteView().SSCheck1, Qt::RightButton);
    EXPECT_FALSE(w.Minute.KindColumnDebugMode);
    EXPECT_TRUE(w.MinuteView().SSCheck1->isChecked());
    merged();

    // Yes: each line shows on its own row with its own figures.
    testsupport::Ui().expectBox(question, ui::vbYes);
    QTest::mouseClick(w.MinuteView().SSCheck1, Qt::RightButton);
    ASSERT_TRUE(w.Minute.KindColumnDebugMode);
    EXPECT_EQ(testsupport::Ui().shownBoxes().back().title, QStringLiteral("Debug?"));
    EXPECT_EQ(s.rowHeading(rowOf(w, 1, 1)), QStringLiteral("C"));
    for (int line : {1, 2, 3}) {
        EXPECT_FALSE(s.rowHidden(rowOf(w, 1, line))) << line;
        EXPECT_EQ(s.number(rowOf(w, 1, line), supply), own(line, "TotalSupply")) << line;
        EXPECT_EQ(s.number(rowOf(w, 1, line), time), own(line, "TotalTime")) << line;
    }
    EXPECT_EQ(s.rowHeading(rowOf(w, 1, 2)), QStringLiteral("H"));
    EXPECT_NE(s.rowHeading(rowOf(w, 1, 4)), QStringLiteral("H"));

    // A second right click ends it without a question.
    QTest::mouseClick(w.MinuteView().SSCheck1, Qt::RightButton);
    EXPECT_FALSE(w.Minute.KindColumnDebugMode);
    merged();

    // Unchecking the box ends it too.
    testsupport::Ui().expectBox(question, ui::vbYes);
    QTest::mouseClick(w.MinuteView().SSCheck1, Qt::RightButton);
    ASSERT_TRUE(w.Minute.KindColumnDebugMode);
    QTest::mouseClick(w.MinuteView().SSCheck1, Qt::LeftButton);
    EXPECT_FALSE(w.MinuteView().SSCheck1->isChecked());
    EXPECT_FALSE(w.Minute.KindColumnDebugMode);
    merged();
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// What the statistics of the minute show in the recap window: its title and the selection's
// selling price (-1 when the recap shows none).
struct MinuteRecap {
    bool shown = false;
    QString title;
    double price = -1;
};

MinuteRecap ShowStatistics(Poste& w)
{
    MinuteRecap recap;
    database::G().RunModal = [&](QDialog& dialog) {
        auto* recaps = qobject_cast<reports::Recaps*>(&dialog);
        ASSERT_NE(recaps, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return recaps->SSActiveToolBars1->tool("ID_Exit")->enabled(); }, 5000));
        const sheet::Sheet& s = recaps->RecapBook->sheet(1);
        recap = {true, s.text(1, 1), s.rowCount() >= 317 ? s.number(317, 2) : -1};
    };
    w.MinuteView().MMnuCalcItem_Click(9);
    database::G().RunModal = nullptr;
    return recap;
}

// The estimate's own hat minute is recapped alone, and the hand-over is forgotten afterwards.
TEST_F(PosteMinuteRowsTest, StatisticsOfTheHatMinuteRecapTheHatAlone)
{
    const QString path = MakeRunEstimate({{{QStringLiteral("Pose"), 2, 3, 0, 0, 1, {}, 2.5}}});
    {
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        for (int line = 0; line <= 1; ++line)
            db.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Quantity, "
                                      "CoeffOnPrice, CoeffOnTime) VALUES (?, ?, ?, 1, 1, 1)"),
                       {minute::OwnMinuteKey, line, line == 0 ? QString() : QStringLiteral("Frais de chantier")});
        db.Close();
    }
    Poste& w = openMinute(path);
    // No tool opens the hat minute yet: it is opened and laid out as a minute is.
    w.MinuteView().OpenQuotation(minute::OwnMinuteKey);
    w.MinuteView().LayOutMinuteSheet(false);
    ASSERT_EQ(w.TaskCurrentlyOpen, minute::OwnMinuteKey);
    const int row = test::MinuteRowOf(w, minute::OwnMinuteKey, 1);
    ASSERT_GT(row, 0);
    w.MinuteView().MinuteBook().sheet(1).setSelection(sheet::Range::cell(row, 4));

    const MinuteRecap recap = ShowStatistics(w);
    EXPECT_TRUE(recap.shown);
    EXPECT_EQ(recap.title, Text(5668) + QLatin1Char(' ') + Text(505));
    EXPECT_TRUE(G().DialogParam12.isEmpty());
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// A group counts its selling price per unit of its heading, rounded to the price
// digits, times the heading's quantity: 3 x 33.33 for 100 over a quantity of 3.
TEST_F(PosteMinuteRowsTest, StatisticsPriceAGroupPerUnitOfItsHeading)
{
    const QString group = QStringLiteral("  F");
    const QString member = QStringLiteral("  G");
    const std::vector<RunLine> lines = {{QStringLiteral("Pose"), 2, 3, 0, 0, 1, {}, 2.5},
                                        {QStringLiteral("Ensemble"), 0, 0, 0, 0, 3, group, 0},
                                        {QStringLiteral("Meuble"), 2, 40, 0, 0, 1, member, 40},
                                        {QStringLiteral("Plan"), 2, 60, 0, 0, 1, member, 60},
                                        {QStringLiteral("Joint"), 2, 2, 0, 0, 1, {}, 5.5}};
    Poste& w = openMinute(MakeRunEstimate({lines}));
    G().Estimates.ViewColumnDefs[std::size_t(w.QuotationID)][minute::SlotLineSellingPrice].Width = 1000;

    w.MinuteView().MinuteBook().sheet(1).setSelection(sheet::Range::cell(rowOf(w, 1, 3), 4));
    MinuteRecap recap = ShowStatistics(w);
    EXPECT_FALSE(recap.title.contains(Text(652))) << qPrintable(recap.title);
    EXPECT_DOUBLE_EQ(recap.price, 2.5 + 99.99 + 5.5);
    EXPECT_TRUE(G().DialogParam12.isEmpty());
    EXPECT_EQ(G().DialogValue7, 0);

    // The selected lines only: the group and the line that closes it.
    selectLines(w, 1, 2, 5);
    recap = ShowStatistics(w);
    EXPECT_TRUE(recap.title.endsWith(Text(652) + QStringLiteral(" 2 ") + Text(786) + QStringLiteral(" 5]")))
        << qPrintable(recap.title);
    EXPECT_DOUBLE_EQ(recap.price, 99.99 + 5.5);

    // A heading quantity that rounds to nothing (three quantity digits) counts as 1.
    w.Options.RoundedQtyInMinute = 0;
    w.WPRObject.Execute(QStringLiteral("UPDATE Minute SET Quantity = 0.0001 WHERE TaskIndex = ? AND LineNumber = 2"),
                        {TaskKey(1)});
    w.MinuteView().MinuteBook().sheet(1).setSelection(sheet::Range::cell(rowOf(w, 1, 3), 4));
    EXPECT_DOUBLE_EQ(ShowStatistics(w).price, 2.5 + 100 + 5.5);

    // Without selling-price columns the recap shows no price.
    G().Estimates.ViewColumnDefs[std::size_t(w.QuotationID)][minute::SlotLineSellingPrice].Width = 0;
    w.MinuteView().MinuteBook().sheet(1).setSelection(sheet::Range::cell(rowOf(w, 1, 1), 4));
    recap = ShowStatistics(w);
    EXPECT_TRUE(recap.shown);
    EXPECT_EQ(recap.price, -1);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());

    // On a row that is no line: a beep, no recap.
    const int beeps = testsupport::Ui().beeps();
    const sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    w.MinuteView().MinuteBook().sheet(1).setSelection(sheet::Range::cell(rowOf(w, 1, 5) + 1, 4));
    ASSERT_TRUE(s.text(s.activeCell().row, minute::TaskKeyColumn).isEmpty());
    testsupport::Ui().expectBox(Text(1424));
    EXPECT_FALSE(ShowStatistics(w).shown);
    EXPECT_EQ(testsupport::Ui().beeps(), beeps);
}

// "Show all minutes" lays the sheet out again where the user stood; its tool (which
// only a saved layout holds) is spent.
TEST_F(PosteMinuteRowsTest, ShowingAllMinutesKeepsTheCursorAndSpendsItsTool)
{
    const std::vector<RunLine> lines = {{QStringLiteral("Pose"), 2, 3}, {QStringLiteral("Joint"), 2, 2}};
    bar_.addTool(QStringLiteral("ID_Affichertouteslesminutes"), toolbar::ToolKind::StateButton);
    Poste& w = openMinute(MakeRunEstimate({lines, lines}));
    sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    const int row = rowOf(w, 2, 2);
    ASSERT_GT(row, 0);
    s.setSelection(sheet::Range::cell(row, 5));
    w.MText2()->show();

    w.MinuteView().MmnuScreenItem_Click(11);

    EXPECT_EQ(s.activeCell().row, row);
    EXPECT_EQ(s.activeCell().col, 5);
    EXPECT_EQ(rowOf(w, 1, 1) > 0 && rowOf(w, 2, 2) == row, true);
    EXPECT_FALSE(w.MText2()->isVisible());
    const toolbar::Tool& spent = tool("ID_Affichertouteslesminutes");
    EXPECT_FALSE(spent.visible());
    EXPECT_FALSE(spent.enabled());
    EXPECT_EQ(spent.state(), 1);
    EXPECT_FALSE(G().OperationRunning);
}

// The minute's Help menu ends the cell edit and hands its item to the main window's.
TEST_F(PosteMinuteRowsTest, TheHelpMenuEndsTheCellEditAndGoesToTheMainWindow)
{
    Poste& w = openMinute(MakeRunEstimate({{{QStringLiteral("Pose"), 2, 3}}}));
    std::vector<qint16> items;
    G().MainHelpMenu = [&](qint16 index) { items.push_back(index); };
    sheet::SheetView& view = *w.F1Book1(2);
    w.MinuteView().MinuteBook().sheet(1).setActiveCell(rowOf(w, 1, 1),
                                                       w.Minute.Map.GetTheColFromField(minute::SlotDescription));
    ASSERT_TRUE(view.beginEdit(true));

    w.MinuteView().MMnuHelpItem_Click(1);

    EXPECT_FALSE(view.isEditing());
    EXPECT_EQ(items, std::vector<qint16>{1});
    G().MainHelpMenu = nullptr;
}

} // namespace
} // namespace estimatewindow
