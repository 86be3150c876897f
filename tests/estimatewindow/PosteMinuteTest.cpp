#include "estimatewindow/Poste.h"

#include "estimate/calc/MinuteRebind.h"
#include "estimate/environment/ListWriters.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "startup/MinuteFieldDictionary.h"
#include "estimate/minute/MinuteInfoPanel.h"
#include "estimate/minute/MinutePickerList.h"
#include "estimate/minute/MinuteSheetBuild.h"
#include "estimate/minute/MinuteToolStates.h"
#include "estimate/minute/MinuteViewSetup.h"
#include "estimate/minute/MinuteWorkbook.h"
#include "MinuteTyping.h"
#include "platform/dao/Types.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/view/SheetViewLayout.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Twips.h"
#include "PosteFixture.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"
#include "startup/WindowServices.h"
#include "TestSupport.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <array>
#include <QTest>
#include <QTreeWidget>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace estimatewindow {
namespace {

using test::Stored;
using test::Type;
using test::StoredValue;

using startup::G;
using startup::Text;

const QString Task11 = QStringLiteral("0101010000000000");
const QString Task12 = QStringLiteral("0101020000000000");
const QString Task2 = QStringLiteral("0102000000000000");

struct LineSpec {
    QString task;
    int line;
    QString description = {};
    double quantity = 0;
    double price = 0;
    int currency = 0;
    int supplyKind = 0;
    double time = 0;
    int timeKind = 0;
    double totalCost = 0;
    QString freeField = {};
    double forcedPrice = 0;
};

// The small tree with kinds, currencies, a labour rate and the minutes of its three leaves.
QString MakeMinuteEstimate()
{
    const QString path = tasks::test::MakeEstimate(QStringLiteral("Minutes"), test::SmallTree);
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    db.Execute(QStringLiteral("UPDATE SupplyKind SET SupplyKindDescription = ? WHERE LineNumberSupplyKind = 3"),
               {QStringLiteral("Fournitures")});
    db.Execute(QStringLiteral("UPDATE CurrencyTable SET MoneyDescription = 'CHF', KMoneyVersusBasis = 1.5 "
                              "WHERE LineNumberDouble = 1"));
    db.Execute(QStringLiteral("UPDATE CurrencyTable SET MoneyDescription = 'EUR', KMoneyVersusBasis = 1 "
                              "WHERE LineNumberDouble = 5"));
    db.Execute(QStringLiteral("UPDATE HoursRates SET HoursRatesDescription = '[02] Electricien', HoursRatesValue = "
                              "45, HoursRatesInBasisDouble = 45, UnitPerHour = 1 WHERE LineNumberHoursRates = 2"));
    db.Execute(QStringLiteral("DELETE FROM Minute"));
    const std::vector<LineSpec> lines = {
        {Task11, 0, QStringLiteral("1.1")},
        {Task11, 1, QStringLiteral("Cable"), 10, 2.5, 5, 3, 0, 0, 25, QStringLiteral("   S")},
        {Task11, 2, QStringLiteral("Gaine"), 4, 1, 5, 3, 0, 0, 4, QStringLiteral("   S"), -1},
        {Task11, 3, QStringLiteral("Pose"), 1, 0, 0, 0, 2, 2, 90},
        {Task12, 0, QStringLiteral("1.2")},
        {Task12, 1, QStringLiteral("Prise"), 3, 4, 5, 3, 0, 0, 12},
        {Task2, 0, QStringLiteral("2")},
        {Task2, 1, QStringLiteral("Tableau"), 1, 300, 5, 3, 0, 0, 300},
    };
    dao::Recordset records = db.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    for (const LineSpec& l : lines) {
        records.AddNew();
        records("TaskIndex").setValue(l.task);
        records("LineNumber").setValue(l.line);
        records("Description").setValue(l.description);
        records("Quantity").setValue(l.quantity);
        records("PricePerUnit").setValue(l.price);
        records("LocalDouble").setValue(l.currency);
        records("SupplyKind").setValue(l.supplyKind);
        records("TimePerUnit").setValue(l.time);
        records("TimeKind").setValue(l.timeKind);
        records("TotalCost").setValue(l.totalCost);
        records("TotalSupply").setValue(l.totalCost);
        records("FreeField").setValue(l.freeField);
        records("FreeDouble2").setValue(l.forcedPrice);
        records.Update();
    }
    records.Close();
    db.Close();
    return path;
}

class PosteMinuteTest : public test::PosteFixture {
protected:
    Poste& openMinutes()
    {
        startup::BuildMinuteFieldTable();
        Poste& w = open(MakeMinuteEstimate());
        // A user column computed from the quantity and the price, summed in the total row.
        auto& defs = G().Estimates.ColumnDefs[std::size_t(w.QuotationID)];
        defs[36].PositionOfField = 40;
        defs[36].Width = 1200;
        defs[36].NumberFormat = QStringLiteral("0.00");
        return w;
    }
    void selectTask(Poste& w, int position)
    {
        w.Catalog()->setCurrentItem(tasks::FindTreeItem(*w.Catalog(), position));
    }
    // Task 1.1 in view M with its lines open to typing (no configuration marks).
    void showTypableTask11(Poste& w)
    {
        w.WPRObject.Execute(QStringLiteral("UPDATE Minute SET FreeField = '' WHERE TaskIndex = ?"), {Task11});
        selectTask(w, 2);
        w.MenuStrip(QStringLiteral("M"));
    }
    sheet::Sheet& minuteSheet(Poste& w) { return w.MinuteView().MinuteBook().sheet(1); }
    // The sheet row of a task's line; 0 when not shown.
    int rowOf(Poste& w, const QString& task, int line) { return test::MinuteRowOf(w, task, line); }
    int column(Poste& w, int slot) { return w.Minute.Map.GetTheColFromField(slot); }
};

TEST_F(PosteMinuteTest, ViewMShowsTheTaskBlocksAsLaidOut)
{
    Poste& w = openMinutes();
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    ASSERT_EQ(w.TheWhereAmIString, QStringLiteral("M"));
    EXPECT_TRUE(w.F1Book1(2)->isVisible());
    EXPECT_FALSE(w.F1Book1(0)->isVisible());
    EXPECT_TRUE(w.Minute.ODBCIsBinded);
    sheet::Sheet& s = minuteSheet(w);
    EXPECT_TRUE(s.isProtected());
    EXPECT_TRUE(s.colHidden(1) && s.colHidden(2) && s.colHidden(3));

    // Header rows: the task's own bordereau line, number and label, on the coloured band.
    const int description = column(w, minute::SlotDescription);
    const int first = rowOf(w, Task11, 1);
    ASSERT_GT(first, 2);
    const int numbers = w.Minute.Map.TaskNumberColumn;
    ASSERT_EQ(numbers, column(w, minute::SlotLineNumber)); // the line numbers left of Description
    EXPECT_EQ(s.text(2, numbers), QStringLiteral("1.1"));
    EXPECT_TRUE(s.format(2, description).locked);
    EXPECT_EQ(s.format(1, 1).fill.pattern, 1);

    // Line rows: fields, code texts, the coefficient 1 shown as 0, the "no price" text.
    EXPECT_EQ(s.text(first, description), QStringLiteral("Cable"));
    EXPECT_EQ(s.number(first, column(w, minute::SlotQuantity)), 10);
    EXPECT_EQ(s.text(first, column(w, minute::SlotLocalDouble)), QStringLiteral("05 - EUR"));
    EXPECT_EQ(s.text(first, column(w, minute::SlotSupplyKind)), QStringLiteral("03 - Fournitures"));
    EXPECT_EQ(s.text(first + 2, column(w, minute::SlotTimeKind)), QStringLiteral("02 - Electricien"));
    EXPECT_EQ(s.text(first + 2, column(w, minute::SlotTimeUnit)), Text(3079));
    EXPECT_EQ(s.number(first, column(w, minute::SlotCoeffOnPrice)), 0);
    EXPECT_EQ(s.text(first + 1, column(w, minute::SlotFreeDouble2)), minute::ForcedZeroText(0));

    // Total row: the sums of the lines; the task's bordereau row refers to it.
    const int total = first + 3;
    const QString cost = startup::ColumnNumberToLetters(column(w, minute::SlotTotalCost));
    EXPECT_EQ(s.text(total, description), Text(6324));
    EXPECT_EQ(s.formula(total, column(w, minute::SlotTotalCost)),
              QStringLiteral("SUM(%1%2:%1%3)").arg(cost).arg(first).arg(total - 1));
    EXPECT_EQ(s.number(total, column(w, minute::SlotTotalCost)), 119);
    EXPECT_TRUE(s.formula(2, column(w, minute::SlotTotalCost)).startsWith(cost + QString::number(total) + "*"));

    // A formula given to the user column, set in the first line row and copied down by
    // row offsets after a complete layout; "@" sums it in the total row.
    const int user = column(w, 36);
    ASSERT_GT(user, 3);
    const QString q = startup::ColumnNumberToLetters(column(w, minute::SlotQuantity));
    const QString p = startup::ColumnNumberToLetters(column(w, minute::SlotPricePerUnit));
    G().Estimates.ViewColumnDefs[std::size_t(w.QuotationID)][36].ColumnFormula = "@" + q + "2*" + p + "2";
    calc::RebindMinuteSheet(w.MinuteView());
    EXPECT_EQ(rowOf(w, Task11, 1), first);
    EXPECT_EQ(s.formula(total, user),
              QStringLiteral("SUM(%1%2:%1%3)").arg(startup::ColumnNumberToLetters(user)).arg(first).arg(total - 1));
    EXPECT_EQ(s.number(total, user), 29);
    for (int row = first; row < total; ++row)
        EXPECT_EQ(s.formula(row, user), q + QString::number(row) + QLatin1Char('*') + p + QString::number(row));
    EXPECT_EQ(s.number(first, user), 25);
    EXPECT_TRUE(s.format(first + 1, user).locked);

    // The two lines of price state "S" are one protected run with one outline; their
    // kind stays open to typing, their price does not.
    const auto& top = s.format(first, description).borders.top;
    EXPECT_EQ(top.style, sheet::LineStyle::Dashed);
    EXPECT_EQ(top.color, sheet::Color(0xFF0000));
    EXPECT_EQ(s.format(first + 1, description).borders.bottom.style, sheet::LineStyle::Dashed);
    EXPECT_NE(s.format(first, description).borders.bottom.style, sheet::LineStyle::Dashed);
    EXPECT_FALSE(s.canEdit(first, column(w, minute::SlotPricePerUnit)));
    EXPECT_TRUE(s.canEdit(first, column(w, minute::SlotSupplyKind)));
    EXPECT_TRUE(s.canEdit(first + 2, column(w, minute::SlotPricePerUnit)));

    // The next tasks follow, each after a blank row.
    EXPECT_EQ(rowOf(w, Task12, 1) > total + 2, true);
    EXPECT_GT(rowOf(w, Task2, 1), rowOf(w, Task12, 1));

    if (const QByteArray keep = qgetenv("ZERADERU_MINUTE_SHOT"); !keep.isEmpty())
        w.grab().save(QString::fromLocal8Bit(keep));
}

TEST_F(PosteMinuteTest, ClickingALineOfTheNextTaskOpensIt)
{
    Poste& w = openMinutes();
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    EXPECT_EQ(G().Estimates.MinuteTaskKeys[std::size_t(w.QuotationID)].text(), Task11);
    const int row = rowOf(w, Task12, 1);
    ASSERT_GT(row, 0);
    sheet::SheetView& view = *w.F1Book1(2);
    view.setEnabled(true);
    w.MinuteView().MinuteBook().sheet(1).setTopLeft(row, 4);
    const QPoint centre = view.layout().cellRect(row, 5, row, 5).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(w.MinuteView().MinuteBook().sheet(1).activeCell().row, row);
    // The selection change follows the line at once.
    EXPECT_EQ(G().Estimates.MinuteTaskKeys[std::size_t(w.QuotationID)].text(), Task12);
    EXPECT_EQ(w.Minute.TaskCurrentlyOpen, Task12);
    EXPECT_EQ(tasks::NodePosition(w.Catalog()->currentItem()->data(0, Qt::UserRole).toString()), 3);
    EXPECT_TRUE(w.MinuteView().SetTheMinuteRecordset(false));
    EXPECT_EQ(w.Minute.MinuteRecordset("Description").Value().toString(), QStringLiteral("Prise"));
}

// A task clicked in the tree in view M brings its minute, so that what is typed next goes
// into that task's lines; a chapter brings its first task's.
TEST_F(PosteMinuteTest, ClickingATaskInTheTreeBringsItsMinuteUnderTheCursor)
{
    Poste& w = openMinutes();
    showTypableTask11(w);
    sheet::SheetView* view = w.F1Book1(2);
    sheet::Sheet& s = minuteSheet(w);
    const int quantity = column(w, minute::SlotQuantity);
    s.setActiveCell(rowOf(w, Task11, 1), quantity);
    const auto click = [&w](int position) {
        QTreeWidget* tree = w.Catalog();
        QTreeWidgetItem* item = tasks::FindTreeItem(*tree, position);
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    };
    click(3);
    EXPECT_EQ(w.Minute.TaskCurrentlyOpen, Task12);
    EXPECT_EQ(s.text(s.activeCell().row, minute::TaskKeyColumn), Task12);
    s.setActiveCell(rowOf(w, Task12, 1), s.activeCell().col);
    QTest::keyClicks(view, QStringLiteral("5"));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(Stored(w, Task12, 1, "Quantity"), 5);
    EXPECT_DOUBLE_EQ(Stored(w, Task11, 1, "Quantity"), 10);

    click(4);
    EXPECT_EQ(w.Minute.TaskCurrentlyOpen, Task2);
    click(1);
    EXPECT_EQ(w.Minute.TaskCurrentlyOpen, Task11);
    EXPECT_EQ(w.TheWhereAmIString, QStringLiteral("M"));
}

// A click into another task's lines shows that task on the estimate sheet, on the task
// sheet or on the bordereau, whichever is current; a task sheet whose keys stop before
// the task says so and the estimate sheet stays.
TEST_F(PosteMinuteTest, TheEstimateSheetShowsTheTaskClickedInTheMinute)
{
    Poste& w = openMinutes();
    sheet::Workbook& estimate = w.EstimateBook();
    const sheet::Sheet& taskSheet = estimate.sheet(1);
    int task12Row = 0, task2Row = 0;
    for (int row = 3; row <= taskSheet.lastRow(); ++row) {
        if (taskSheet.text(row, 10) == Task12)
            task12Row = row;
        if (taskSheet.text(row, 10) == Task2)
            task2Row = row;
    }
    ASSERT_GT(task12Row, 0);
    ASSERT_GT(task2Row, task12Row);
    const auto clickLine = [&](const QString& task) {
        const int row = rowOf(w, task, 1);
        ASSERT_GT(row, 0);
        sheet::SheetView& view = *w.F1Book1(2);
        view.setEnabled(true);
        w.MinuteView().MinuteBook().sheet(1).setTopLeft(row, 4);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.layout().cellRect(row, 5, row, 5).center());
    };
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    for (const auto& [shownSheet, task, taskRow] : {std::tuple{1, Task12, task12Row}, std::tuple{2, Task2, task2Row}}) {
        SCOPED_TRACE(shownSheet);
        estimate.setCurrentSheet(shownSheet);
        estimate.current().setSelection(sheet::Range::cell(1, 4));
        clickLine(task);
        ASSERT_EQ(w.Minute.TaskCurrentlyOpen, task);
        const int expected = shownSheet == 1 ? taskRow : int(taskSheet.number(taskRow, 12));
        EXPECT_GE(expected, 3);
        EXPECT_EQ(estimate.current().activeCell(), (sheet::CellRef{expected, 4}));
    }

    // Task 1.2's key gone: the keys stop before it.
    estimate.sheet(1).setText(task12Row, 10, QString());
    estimate.current().setSelection(sheet::Range::cell(1, 4));
    testsupport::Ui().expectBox(Text(993));
    clickLine(Task12);
    EXPECT_EQ(w.Minute.TaskCurrentlyOpen, Task12);
    EXPECT_EQ(estimate.current().activeCell(), (sheet::CellRef{1, 4}));
}

TEST_F(PosteMinuteTest, ARowWithoutALineFollowsTheFirstLineBelowIt)
{
    Poste& w = openMinutes();
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    ASSERT_EQ(G().Estimates.MinuteTaskKeys[std::size_t(w.QuotationID)].text(), Task11);
    sheet::Sheet& sheet = minuteSheet(w);
    int separator = rowOf(w, Task12, 1);
    while (separator > 1 && !sheet.text(separator, 2).isEmpty())
        --separator;
    ASSERT_GT(separator, 1);
    sheet::SheetView& view = *w.F1Book1(2);
    view.setEnabled(true);
    sheet.setTopLeft(separator, 4);
    // A click on the separator between 1.1 and 1.2.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.layout().cellRect(separator, 5, separator, 5).center());
    ASSERT_EQ(sheet.activeCell().row, separator);
    EXPECT_EQ(G().Estimates.MinuteTaskKeys[std::size_t(w.QuotationID)].text(), Task12);
    EXPECT_EQ(w.Minute.TaskCurrentlyOpen, Task12);
    EXPECT_EQ(w.Minute.MinuteRecordset("TaskIndex").Value().toString(), Task12);
    EXPECT_EQ(sheet.activeCell().row, separator); // the cursor stays where the user put it
}

TEST_F(PosteMinuteTest, RowsOnlyRebuildKeepsThePosition)
{
    Poste& w = openMinutes();
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    sheet::Sheet& s = minuteSheet(w);
    const int row = rowOf(w, Task11, 2);
    const int width = s.colWidth(column(w, minute::SlotDescription));
    s.setActiveCell(row, column(w, minute::SlotQuantity));
    w.MinuteView().QuicklyRebindTheODBC();
    EXPECT_TRUE(w.Minute.ODBCIsBinded);
    EXPECT_EQ(s.activeCell().row, row);
    EXPECT_EQ(s.activeCell().col, column(w, minute::SlotQuantity));
    EXPECT_EQ(s.text(row, 2), Task11);
    EXPECT_EQ(s.colWidth(column(w, minute::SlotDescription)), width);
    EXPECT_TRUE(s.isProtected());
    // The rewritten rows take their column formats again: a plain line stays open to typing.
    EXPECT_TRUE(s.canEdit(rowOf(w, Task11, 3), column(w, minute::SlotQuantity)));
    EXPECT_FALSE(s.canEdit(rowOf(w, Task11, 3), column(w, minute::SlotTotalCost)));

    // A row that is no minute line is refused with its message, the next line row found on request.
    s.setActiveCell(1, 4);
    testsupport::Ui().expectBox(Text(1424) + QStringLiteral("\r\r") + Text(5317));
    EXPECT_FALSE(w.MinuteView().SetTheMinuteRecordset(false));
    EXPECT_TRUE(w.MinuteView().SetTheMinuteRecordset(true));
    EXPECT_EQ(s.activeCell().row, rowOf(w, Task11, 1));
}

// The services on the open minute's lines: its last line, the clone on the current
// line, its totals and key, and the first minute of the estimate.
TEST_F(PosteMinuteTest, LineServicesFindTheLastLineTheCloneTheTotalsAndTheFirstMinute)
{
    Poste& w = openMinutes();
    selectTask(w, 4);
    w.MenuStrip(QStringLiteral("M"));
    ASSERT_EQ(G().Estimates.MinuteTaskKeys[std::size_t(w.QuotationID)].text(), Task2);
    // The open task's last line, the table left where it stood.
    dao::Recordset& table = w.Minute.TableRecordset;
    table.Seek("=", {Task11, 2});
    w.MinuteView().SetLastLineInMinute();
    EXPECT_EQ(w.Minute.LastLineInMinute, 1);
    EXPECT_EQ(table("Description").Value().toString(), QStringLiteral("Gaine"));
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("A"));
    w.MenuStrip(QStringLiteral("M"));
    w.MinuteView().SetLastLineInMinute();
    EXPECT_EQ(w.Minute.LastLineInMinute, 3);

    minuteSheet(w).setActiveCell(rowOf(w, Task11, 3), 5);
    ASSERT_TRUE(w.MinuteView().SetTheMinuteRecordset(false));
    w.MinuteView().AssignCloneRecordset();
    EXPECT_EQ(w.Minute.MCloneRecordset("Description").Value().toString(), QStringLiteral("Pose"));

    double total = 0;
    bool inError = true;
    QString key;
    w.MinuteView().GetSummDataForWPR(total, inError, key);
    EXPECT_DOUBLE_EQ(total, w.Minute.PxTotalFo + w.Minute.PxTotalMo);
    EXPECT_GT(total, 0);
    EXPECT_EQ(inError, w.Minute.MinuteInErrorCalc);
    EXPECT_EQ(key, Task11);

    selectTask(w, 4);
    EXPECT_EQ(w.MinuteView().GetFirstMinuteInDevis(), Task11); // task 1 has sub-tasks
    EXPECT_EQ(tasks::NodePosition(w.Catalog()->currentItem()->data(0, Qt::UserRole).toString()), 2);
}

// The task header stands under the sheet while its check box is checked; the line
// scroll bar moves over the rows of the current task, the page one pages the sheet.
TEST_F(PosteMinuteTest, TheHeaderCheckBoxAndTheScrollBarsOfTheMinuteView)
{
    Poste& w = openMinutes();
    // The task's owner, in an estimate that nobody shares: named in black.
    w.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET TheTaskOwner = ? WHERE WPRIndex = ?"),
                        {QStringLiteral("Paul[\\2026"), Task11});
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    EXPECT_EQ(w.MinuteView().MinuteInfo()->owner()->text(), QStringLiteral("Paul"));
    EXPECT_TRUE(w.MinuteView().MinuteInfo()->owner()->styleSheet().contains(QLatin1String("black")));
    sheet::SheetView& view = *w.F1Book1(2);
    ASSERT_TRUE(w.MinuteView().SSCheck1->isVisible());
    EXPECT_TRUE(w.MinuteView().SSCheck1->isChecked());
    EXPECT_TRUE(w.MinuteView().MinuteInfo()->isVisible());
    EXPECT_GE(w.MinuteView().MinuteInfo()->y(), view.geometry().bottom() - 10);
    EXPECT_TRUE(w.MinuteView().VScroll1->isVisible());
    EXPECT_TRUE(w.MinuteView().VScroll2->isVisible());
    EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(w.MinuteView().VScroll1->x(), view.geometry().right() + 1);
    w.resize(1200, 600);

    // The line scroll bar spans the block of task 1.1 and moves the current row.
    sheet::Sheet& s = minuteSheet(w);
    view.setEnabled(true);
    const int line1 = rowOf(w, Task11, 1);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.layout().cellRect(line1, 5, line1, 5).center());
    EXPECT_LE(w.MinuteView().VScroll1->minimum(), line1);
    EXPECT_GT(w.MinuteView().VScroll1->maximum(), rowOf(w, Task11, 3));
    EXPECT_LT(w.MinuteView().VScroll1->maximum(), rowOf(w, Task12, 1));
    EXPECT_EQ(w.MinuteView().VScroll1->value(), line1);
    w.MinuteView().VScroll1->setValue(rowOf(w, Task11, 3));
    EXPECT_EQ(s.activeCell().row, rowOf(w, Task11, 3));
    // A click under the page scroll bar's thumb pages down; the bar comes back to rest.
    const int before = s.activeCell().row;
    w.MinuteView().VScroll2->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_GT(s.activeCell().row, before);
    EXPECT_EQ(w.MinuteView().VScroll2->value(), 50);
    EXPECT_TRUE(w.MinuteView().VScroll2->isEnabled());

    // Unchecked, the header goes and the sheet takes its room.
    const int height = view.height();
    QTest::mouseClick(w.MinuteView().SSCheck1, Qt::LeftButton);
    EXPECT_FALSE(w.MinuteView().SSCheck1->isChecked());
    EXPECT_FALSE(w.MinuteView().MinuteInfo()->isVisible());
    EXPECT_GT(view.height(), height);
}

// Opening a task's minute shows its figures in the header, reads its record into the
// task sheet row and keeps its forced mode and minute cost; clicking a line of the
// next task brings that task's own.
// Opening a task into the minute view gives the estimate windows back; a closing window keeps them off.
TEST_F(PosteMinuteTest, ActivationEnablesTheEstimateWindowsUnlessTheWindowIsClosing)
{
    Poste& w = openMinutes();
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    startup::EnableEstimateWindows(false);
    ASSERT_TRUE(G().WindowsDisabled);
    w.MinuteView().EmulateMinuteForm_Activate();
    EXPECT_FALSE(G().WindowsDisabled);
    EXPECT_TRUE(w.isEnabled());
    w.Quitting = true;
    w.MinuteView().EmulateMinuteForm_Activate();
    EXPECT_TRUE(G().WindowsDisabled);
    w.Quitting = false;
    startup::EnableEstimateWindows(true);
}

// A quantity typed in the minute reaches the task's bordereau row and the grand total as
// the minute is left for the bordereau, in a switch that never greys the tools on the way.
TEST_F(PosteMinuteTest, ATypedQuantityReachesTheBordereauAsTheMinuteIsLeft)
{
    Poste& w = openMinutes();
    showTypableTask11(w);
    w.MenuStrip(QStringLiteral("B")); // the minute's totals reach the bordereau
    sheet::Sheet& bordereau = w.EstimateBook().sheet(2);
    const int taskRow = int(w.EstimateBook().sheet(1).number(5, 13));
    const auto grandTotal = [&] { return bordereau.number(int(bordereau.number(1, 13)), 6); };
    const double taskBefore = bordereau.number(taskRow, 6);
    const double totalBefore = grandTotal();
    ASSERT_GT(totalBefore, 0);
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    std::vector<bool> toolbarStates;
    const std::function<void(bool)> enableToolbars = G().EnableToolbars;
    G().EnableToolbars = [&](bool on) { toolbarStates.push_back(on); };
    test::Type(w, rowOf(w, Task11, 1), column(w, minute::SlotQuantity), QStringLiteral("13"));
    w.MenuStrip(QStringLiteral("B"));
    G().EnableToolbars = enableToolbars;

    ASSERT_EQ(w.TheWhereAmIString, QStringLiteral("B"));
    EXPECT_EQ(test::Stored(w, Task11, 1, "Quantity"), 13);
    EXPECT_NEAR(bordereau.number(taskRow, 6), taskBefore + 7.5, 0.005);
    EXPECT_NEAR(grandTotal(), totalBefore + 7.5, 0.005);
    EXPECT_EQ(std::count(toolbarStates.begin(), toolbarStates.end(), false), 0);
    EXPECT_FALSE(G().OperationRunning);
    EXPECT_FALSE(G().WindowsDisabled);
    EXPECT_TRUE(G().MenusReady);
}

// Every tool's flags, state, caption and tooltip, one line per tool.
std::vector<std::string> ToolStates(const toolbar::ToolBarModel& bar)
{
    std::vector<std::string> states;
    for (const toolbar::Tool* t : bar.tools())
        states.push_back(QStringLiteral("%1 enabled %2 visible %3 state %4 caption %5 tip %6")
                             .arg(t->id())
                             .arg(t->enabled())
                             .arg(t->visible())
                             .arg(t->state())
                             .arg(t->caption(), t->toolTip())
                             .toStdString());
    return states;
}

// The edit of a typed value takes tools away; once the command is over, the tools are those
// of a full refresh of the view shown: its table, and on the bordereau the active cell's tools.
TEST_F(PosteMinuteTest, AfterATypedQuantityTheToolsAreThoseOfAFullRefresh)
{
    Poste& w = openMinutes();
    showTypableTask11(w);
    const int quantity = column(w, minute::SlotQuantity);
    // Staying in the minute, then leaving it for the bordereau.
    for (const auto& [view, typed] : {std::pair{"M", "12"}, std::pair{"B", "13"}}) {
        test::Type(w, rowOf(w, Task11, 1), quantity, QLatin1String(typed));
        w.MenuStrip(QLatin1String(view));
        QCoreApplication::processEvents();
        ASSERT_EQ(w.TheWhereAmIString, QLatin1String(view));
        EXPECT_TRUE(tool("ID_Copy").enabled()) << view; // locked during the edit
        const auto shown = ToolStates(bar_);
        toolbars::UpdateMenusForCurrentView(0);
        if (w.TheWhereAmIString == QLatin1String("B"))
            w.Find<startup::TaskRecordsService>()->RefreshSheetSelection();
        const auto refreshed = ToolStates(bar_);
        ASSERT_EQ(shown.size(), refreshed.size());
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i], refreshed[i]) << view;
    }
    EXPECT_EQ(test::Stored(w, Task11, 1, "Quantity"), 13);
}

TEST_F(PosteMinuteTest, ActivationShowsTheTaskFiguresAndKeepsItsRecordState)
{
    Poste& w = openMinutes();
    const QString update = QStringLiteral(
        "UPDATE WordProc SET WPRQuantity = ?, WPRInternalQuantity = ?, WPRByTotal = ?, WPRForcedMode = ?, "
        "WPRPRDataFromMinute = ?, WPRDataIsWrong = ? WHERE WPRIndex = ?");
    w.WPRObject.Execute(update, {12.5, 25, true, true, 131.5, true, Task11});
    w.WPRObject.Execute(update, {3, QVariant(), false, false, 12, false, Task12});
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    using P = minute::MinuteInfoPanel;
    const minute::MinuteInfoPanel& panel = *w.MinuteView().MinuteInfo();
    EXPECT_EQ(panel.task(P::QuantityTask)->text(), QStringLiteral("12.50"));
    EXPECT_EQ(panel.task(P::InternalQuantityTask)->text(), QStringLiteral("25.00"));
    EXPECT_EQ(panel.task(P::PriceModeTask)->text(), Text(6316));
    EXPECT_EQ(w.Minute.OpenTask.SharedRelativeBoxPosition, 2);
    EXPECT_TRUE(w.Minute.OpenTask.ForcedMode);
    EXPECT_DOUBLE_EQ(w.Minute.OpenTask.PROldAmountOfMinute, 131.5);
    EXPECT_TRUE(w.Minute.OpenTask.PROldWPRWrongData);
    // The task sheet row of task 1.1 (position 2) holds the quantity the record was given.
    EXPECT_DOUBLE_EQ(w.EstimateBook().sheet(1).number(2 + 3, 4), 12.5);

    const int row = rowOf(w, Task12, 1);
    sheet::SheetView& view = *w.F1Book1(2);
    view.setEnabled(true);
    w.MinuteView().MinuteBook().sheet(1).setTopLeft(row, 4);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.layout().cellRect(row, 5, row, 5).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.Minute.OpenTask.SharedRelativeBoxPosition == 3; }));
    EXPECT_EQ(panel.task(P::QuantityTask)->text(), QStringLiteral("3.00"));
    EXPECT_EQ(panel.task(P::InternalQuantityTask)->text(), QString()); // Null
    EXPECT_EQ(panel.task(P::PriceModeTask)->text(), Text(6603));
    EXPECT_FALSE(w.Minute.OpenTask.ForcedMode);
    EXPECT_DOUBLE_EQ(w.Minute.OpenTask.PROldAmountOfMinute, 12);
    EXPECT_FALSE(w.Minute.OpenTask.PROldWPRWrongData);
}

// The description of the current line gets the header's width less 4500 twips (500 at
// least); the reference, the time kind and the price mode the width less 8050, kept as
// they were when the header is narrower.
TEST_F(PosteMinuteTest, TheHeaderLabelsFollowTheWidthOfTheHeader)
{
    Poste& w = openMinutes();
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    using P = minute::MinuteInfoPanel;
    const minute::MinuteInfoPanel& panel = *w.MinuteView().MinuteInfo();
    w.resize(1200, 600);
    // The header's width in twips, to a pixel's rounding.
    const int frame = ui::PixelsToTwipsX(panel.width());
    ASSERT_GT(frame, 8060);
    EXPECT_NEAR(panel.info(P::DescriptionInfo)->maximumWidth(), ui::TwipsToPixelsX(frame - 4500), 1);
    const int wide = panel.info(P::ReferenceInfo)->maximumWidth();
    EXPECT_NEAR(wide, ui::TwipsToPixelsX(frame - 8050), 1);
    EXPECT_EQ(panel.info(P::TimeKindInfo)->maximumWidth(), wide);
    EXPECT_EQ(panel.task(P::PriceModeTask)->maximumWidth(), wide);

    w.resize(330, 600);
    ASSERT_LE(ui::PixelsToTwipsX(panel.width()), 5000);
    EXPECT_EQ(panel.info(P::DescriptionInfo)->maximumWidth(), ui::TwipsToPixelsX(500));
    EXPECT_EQ(panel.info(P::ReferenceInfo)->maximumWidth(), wide);
    EXPECT_EQ(panel.task(P::PriceModeTask)->maximumWidth(), wide);
}

// Unloading the window clears the minute's selection, last line and totals, keeps the
// open task as the last one and closes the minute recordset.
TEST_F(PosteMinuteTest, UnloadingTheWindowResetsTheMinute)
{
    Poste& w = openMinutes();
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    w.MinuteView().SetLastLineInMinute();
    w.Minute.FirstSelLine = 1;
    w.Minute.LastSelLine = 2;
    w.Minute.MinuteInErrorCalc = true;
    ASSERT_GT(w.Minute.LastLineInMinute, 0);
    ASSERT_GT(w.Minute.PxTotalFo, 0);
    ASSERT_TRUE(minute::IsOpen(w.Minute.MinuteRecordset));
    w.Quitting = true;
    w.close();
    const minute::MinuteSheetState& m = w.Minute;
    EXPECT_EQ(m.LastTaskOpen, Task11);
    EXPECT_EQ(std::tuple(m.FirstSelLine, m.LastSelLine, m.LastLineInMinute), std::tuple(0, 0, 0));
    EXPECT_FALSE(m.MinuteInErrorCalc);
    EXPECT_EQ(std::tuple(m.PxTotalFo, m.NbHrsTotal, m.PxTotalMo, m.PRtotal), std::tuple(0.0, 0.0, 0.0, 0.0));
    EXPECT_FALSE(minute::IsOpen(m.MinuteRecordset));
}

// The environment's writers of kinds, currencies and rates rebuild the minute's picker
// lists; a new rate also reaches the minute workbook's names for the formulas.
TEST_F(PosteMinuteTest, ChangedKindsCurrenciesAndRatesRebuildTheMinuteLists)
{
    Poste& w = openMinutes();
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    ASSERT_TRUE(
        environment::WriteSupplyKindToTable(*w.Find<environment::EnvironmentWindow>(), 4, QStringLiteral("Cuivre")));
    EXPECT_TRUE(w.Minute.SupplyList.contains(QStringLiteral("04 - Cuivre")));
    EXPECT_TRUE(w.NeedEnvirRefresh);
    QString code = QStringLiteral("usd");
    ASSERT_TRUE(environment::WriteCurrencyToTable(*w.Find<environment::EnvironmentWindow>(), 7, code, 0.9));
    EXPECT_TRUE(w.Minute.CurrencyList.contains(QStringLiteral("07 - USD")));
    environment::HoursRateEntry rate{6, QStringLiteral("Monteur"), QStringLiteral("EUR"), 50, 1, Text(3079)};
    ASSERT_TRUE(environment::WriteHoursRateToTable(*w.Find<environment::EnvironmentWindow>(), rate));
    EXPECT_TRUE(w.Minute.HoursList.contains(QStringLiteral("06 - Monteur")));
    EXPECT_EQ(w.MinuteView().MinuteBook().nameDefinition(minute::RateValueName(6)), QStringLiteral("50"));
    // The open minute was recalculated with the new tables.
    EXPECT_FALSE(w.Minute.MinuteInErrorCalc);
    EXPECT_EQ(w.TheWhereAmIString, QStringLiteral("M"));
}

TEST_F(PosteMinuteTest, SwitchingViewsKeepsTheColumnDefinitionSets)
{
    Poste& w = openMinutes();
    const auto s = std::size_t(w.QuotationID);
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    const auto working = G().Estimates.ViewColumnDefs[s];
    const auto columns = w.Minute.Map.FieldColumns;
    w.MenuStrip(QStringLiteral("A"));
    const auto stored = G().Estimates.ColumnDefs[s];
    EXPECT_TRUE(std::equal(working.begin(), working.end(), stored.begin()));
    w.MenuStrip(QStringLiteral("M"));
    w.MenuStrip(QStringLiteral("A"));
    w.MenuStrip(QStringLiteral("M"));
    EXPECT_EQ(G().Estimates.ViewColumnDefs[s], working);
    EXPECT_EQ(G().Estimates.ColumnDefs[s], stored);
    EXPECT_EQ(w.Minute.Map.FieldColumns, columns);
}

TEST_F(PosteMinuteTest, TypedValuesAreCheckedStoredAndTheLineRecalculated)
{
    Poste& w = openMinutes();
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    sheet::Sheet& s = minuteSheet(w);
    const int row = rowOf(w, Task11, 3);
    const struct {
        int slot;
        QString typed;
        QString box; // empty: none expected
        const char* field;
        double stored;
        QString shown; // a code text; empty: the cell shows the number `number`
        double number;
    } cases[] = {
        {minute::SlotQuantity, "1,5", {}, "Quantity", 1.5, {}, 1.5},
        {minute::SlotQuantity, "12abc", "12abc " + Text(4866), "Quantity", 1.5, {}, 1.5},
        // what the C library reads as "not a number" or infinite is no number here
        {minute::SlotQuantity, "nan", "nan " + Text(4866), "Quantity", 1.5, {}, 1.5},
        {minute::SlotQuantity, "-Infinity", "-Infinity " + Text(4866), "Quantity", 1.5, {}, 1.5},
        {minute::SlotQuantity, "INF", "INF " + Text(4866), "Quantity", 1.5, {}, 1.5},
        {minute::SlotQuantity, "=2*3", {}, "Quantity", 6, {}, 6},
        {minute::SlotPriceOff, "100", Text(3963), "PriceOff", 0, {}, 0},
        {minute::SlotPriceOff, "99.99", {}, "PriceOff", 99.99, {}, 99.99},
        {minute::SlotCoeffOnPrice, "0.05", Text(1605), "CoeffOnPrice", 1, {}, 0},
        {minute::SlotCoeffOnPrice, "0", {}, "CoeffOnPrice", 1, {}, 0},
        {minute::SlotSupplyKind, "3", {}, "SupplyKind", 3, "03 - Fournitures", 0},
        {minute::SlotLocalDouble, "1", {}, "LocalDouble", 1, "01 - CHF", 0},
        {minute::SlotPriceOff, "10", {}, "PriceOff", 10, {}, 10},
        {minute::SlotQuantity, "2", {}, "Quantity", 2, {}, 2},
        {minute::SlotPricePerUnit, "10", {}, "PricePerUnit", 10, {}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        if (!c.box.isEmpty())
            testsupport::Ui().expectBox(c.box);
        Type(w, row, column(w, c.slot), c.typed);
        EXPECT_DOUBLE_EQ(Stored(w, Task11, 3, c.field), c.stored);
        if (c.shown.isEmpty())
            EXPECT_DOUBLE_EQ(s.number(row, column(w, c.slot)), c.number);
        else
            EXPECT_EQ(s.text(row, column(w, c.slot)), c.shown);
    }
    // Currency rate 1.5, quantity 2, price 10, coefficient 1, discount 10: 27 of supplies.
    EXPECT_DOUBLE_EQ(Stored(w, Task11, 3, "TotalSupply"), 27);
    EXPECT_DOUBLE_EQ(s.number(row, column(w, minute::SlotTotalSupply)), 27);
    EXPECT_DOUBLE_EQ(w.Minute.PxTotalFo, 25 + 4 + 27);

    // Texts: a double quote becomes an apostrophe; a description is cut at 250 characters.
    Type(w, row, column(w, minute::SlotDescription), QStringLiteral("Tube 3/4\""));
    EXPECT_EQ(s.text(row, column(w, minute::SlotDescription)), QStringLiteral("Tube 3/4'"));
    testsupport::Ui().expectBox(Text(3853));
    Type(w, row, column(w, minute::SlotDescription), QString(251, QLatin1Char('x')));
    dao::Recordset line = w.WPRObject.OpenRecordset(
        QStringLiteral("SELECT Description FROM Minute WHERE TaskIndex = ? AND LineNumber = 3"), {Task11},
        dao::dbOpenSnapshot);
    EXPECT_EQ(line(0).Value().toString(), QString(250, QLatin1Char('x')));

    // A column computed by a formula refuses typing.
    G().Estimates.ViewColumnDefs[std::size_t(w.QuotationID)][minute::SlotPriceOff].ColumnFormula = QStringLiteral("1");
    w.MinuteView().MinuteBook().sheet(1).setActiveCell(row, column(w, minute::SlotPriceOff));
    testsupport::Ui().expectBox(Text(1411));
    EXPECT_FALSE(w.F1Book1(2)->beginEdit(true));
}

// The unit supply cost column gets the line's unit cost; the unit selling price
// is rounded before it is multiplied by the quantity.
TEST_F(PosteMinuteTest, TypedValuesGiveTheUnitCostAndARoundedUnitSellingPrice)
{
    Poste& w = openMinutes();
    auto& defs = G().Estimates.ColumnDefs[std::size_t(w.QuotationID)];
    defs[37].PositionOfField = 41;
    defs[37].Width = 1200;
    defs[37].ShownFieldName = Text(8087);
    defs[37].NumberFormat = QStringLiteral("0.00");
    G().Estimates.SupplyKindCoeffs[std::size_t(w.QuotationID)][3] = 1;
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    ASSERT_GT(column(w, 37), 0);
    sheet::Sheet& s = minuteSheet(w);
    // Currency rate 1.5, quantity 2, price 10, coefficient 1, discount 10.
    const int row = rowOf(w, Task11, 3);
    for (const auto& [slot, typed] : {std::pair{minute::SlotLocalDouble, "1"}, std::pair{minute::SlotQuantity, "2"},
                                      std::pair{minute::SlotPricePerUnit, "10"}, std::pair{minute::SlotPriceOff, "10"}})
        Type(w, row, column(w, slot), QString::fromLatin1(typed));
    EXPECT_DOUBLE_EQ(Stored(w, Task11, 3, "TotalSupply"), 27);
    EXPECT_DOUBLE_EQ(Stored(w, Task11, 3, "FreeUSERNumField02"), 13.5);
    EXPECT_DOUBLE_EQ(s.number(row, column(w, 37)), 13.5);

    // Quantity 3, a selling price of 9.9999: 3.33 a unit, 9.99 for the line.
    selectTask(w, 3);
    const int prise = rowOf(w, Task12, 1);
    Type(w, prise, column(w, minute::SlotPricePerUnit), QStringLiteral("=10/3"));
    EXPECT_DOUBLE_EQ(Stored(w, Task12, 1, "PricePerUnit"), 3.3333);
    EXPECT_NEAR(Stored(w, Task12, 1, "FreeDouble1"), 3.33, 1e-9);
    EXPECT_NEAR(Stored(w, Task12, 1, "LineSellingPrice"), 9.99, 1e-9);
}

// The first price of a line brings the default currency and supply kind; the
// source of a line can only be erased; a price driven by a calculation
// workbook is refused unless the workbook lets typed prices through.
TEST_F(PosteMinuteTest, FirstPriceSourceAndWorkbookRulesOfTypedValues)
{
    Poste& w = openMinutes();
    auto& defs = G().Estimates.ColumnDefs[std::size_t(w.QuotationID)];
    defs[minute::SlotDatabaseSource].PositionOfField = 42;
    defs[minute::SlotDatabaseSource].Width = 1200;
    w.Options.TheDefaultCurrency = 5;
    w.Options.TheDefaultMaterialKind = 3;
    w.WPRObject.Execute(QStringLiteral("UPDATE Minute SET DatabaseSource = '01 - Base.trb' WHERE TaskIndex = ?"),
                        {Task11});
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    sheet::Sheet& s = minuteSheet(w);
    const int row = rowOf(w, Task11, 3);
    ASSERT_GT(column(w, minute::SlotDatabaseSource), 0);

    Type(w, row, column(w, minute::SlotPricePerUnit), QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(Stored(w, Task11, 3, "LocalDouble"), 5);
    EXPECT_DOUBLE_EQ(Stored(w, Task11, 3, "SupplyKind"), 3);
    EXPECT_EQ(s.text(row, column(w, minute::SlotLocalDouble)), QStringLiteral("05 - EUR"));
    EXPECT_EQ(s.text(row, column(w, minute::SlotSupplyKind)), QStringLiteral("03 - Fournitures"));
    EXPECT_DOUBLE_EQ(Stored(w, Task11, 3, "TotalSupply"), 7);

    // A supplier is dated on the line and costs nothing again.
    w.WPRObject.Execute(QStringLiteral("UPDATE Minute SET TotalSupply = 1, AlterDate = 0 WHERE TaskIndex = ? AND "
                                       "LineNumber = 3"),
                        {Task11});
    const double typedAt = dao::DateToSerial(QDateTime::currentDateTime().addSecs(-1));
    ASSERT_GT(column(w, minute::SlotSupplier), 0);
    Type(w, row, column(w, minute::SlotSupplier), QStringLiteral(" Grossiste "));
    EXPECT_EQ(test::StoredValue(w, Task11, 3, "Supplier").toString(), QStringLiteral("Grossiste"));
    EXPECT_GE(Stored(w, Task11, 3, "AlterDate + 0"), typedAt);
    EXPECT_DOUBLE_EQ(Stored(w, Task11, 3, "TotalSupply"), 1);

    const int source = column(w, minute::SlotDatabaseSource);
    testsupport::Ui().expectBox(Text(1336));
    Type(w, row, source, QStringLiteral("02 - Autre.trb"));
    EXPECT_EQ(test::StoredValue(w, Task11, 3, "DatabaseSource").toString(), QStringLiteral("01 - Base.trb"));
    EXPECT_EQ(s.text(row, source), QStringLiteral("01 - Base.trb"));
    Type(w, row, source, QString());
    EXPECT_EQ(test::StoredValue(w, Task11, 3, "DatabaseSource").toString(), QString());

    const struct {
        QString freeField;
        QString typed;
        double stored;
    } workbooks[] = {
        {QStringLiteral("        Y "), QStringLiteral("9"), 7},
        {QStringLiteral("        V "), QStringLiteral("9"), 7},
        {QStringLiteral("        Y2"), QStringLiteral("9"), 9},
        {QStringLiteral("        X "), QStringLiteral("8"), 8},
    };
    for (const auto& c : workbooks) {
        SCOPED_TRACE(c.freeField.toStdString());
        w.WPRObject.Execute(QStringLiteral("UPDATE Minute SET FreeField = ? WHERE TaskIndex = ? AND LineNumber = 3"),
                            {c.freeField, Task11});
        if (c.stored == 7)
            testsupport::Ui().expectBox(Text(7397));
        Type(w, row, column(w, minute::SlotPricePerUnit), c.typed);
        EXPECT_DOUBLE_EQ(Stored(w, Task11, 3, "PricePerUnit"), c.stored);
        EXPECT_DOUBLE_EQ(s.number(row, column(w, minute::SlotPricePerUnit)), c.stored);
    }
}

// A stored coefficient out of range, or a line that cannot be written, puts the
// typed value and the line back; a failure that repeats on the rerun leaves the
// minute to be recalculated.
TEST_F(PosteMinuteTest, ALineThatCannotBeCostedIsPutBack)
{
    const struct {
        const char* name;
        QString prepare; // SQL run on the open estimate
        QStringList boxes;
        bool leftToRecalculate;
    } cases[] = {
        {"coefficient",
         QStringLiteral("UPDATE Minute SET CoeffOnTime = 7 WHERE TaskIndex = '0101010000000000' AND LineNumber = 3"),
         {Text(4342)},
         true},
        {"failure once",
         QStringLiteral("CREATE TRIGGER RefuseLabour BEFORE UPDATE ON Minute WHEN NEW.TotalAmountForTime > 500 "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
         {Text(2039) + QLatin1Char('\n') + Text(4226)},
         false},
        // The stored labour amount is stale: the rerun of the line would change it too.
        {"failure again",
         QStringLiteral("CREATE TRIGGER RefuseLabour BEFORE UPDATE ON Minute WHEN NEW.TotalAmountForTime <> "
                        "OLD.TotalAmountForTime AND NEW.Quantity = OLD.Quantity BEGIN SELECT RAISE(ABORT, "
                        "'refused'); END"),
         {Text(2039), Text(3721)},
         true},
    };
    Poste& w = openMinutes();
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    const int row = rowOf(w, Task11, 3);
    const int quantity = column(w, minute::SlotQuantity);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.WPRObject.Execute(QStringLiteral("UPDATE Minute SET TotalAmountForTime = 0 WHERE TaskIndex = ? AND "
                                           "LineNumber = 3"),
                            {Task11});
        w.WPRObject.Execute(c.prepare);
        w.MinuteView().ShowMinuteTotals();
        const double before = w.Minute.PRtotal;
        for (const QString& box : c.boxes)
            testsupport::Ui().expectBox(box);
        Type(w, row, quantity, QStringLiteral("7"));
        EXPECT_DOUBLE_EQ(Stored(w, Task11, 3, "Quantity"), 1);
        EXPECT_DOUBLE_EQ(minuteSheet(w).number(row, quantity), 1);
        EXPECT_DOUBLE_EQ(w.Minute.PRtotal, before);
        EXPECT_EQ(w.Minute.MinuteInErrorCalc, c.leftToRecalculate);
        EXPECT_EQ(test::StoredValue(w, Task11, 0, "Unit").toString() == QLatin1String("RECALC!"), c.leftToRecalculate);
        // Under the task's last line the totals read as not available while out of date.
        if (c.leftToRecalculate) {
            EXPECT_EQ(minuteSheet(w).text(row + 1, column(w, minute::SlotTotalCost)), QStringLiteral("#N/A"));
            EXPECT_EQ(w.MinuteView().MinuteInfo()->total(minute::MinuteInfoPanel::CostTotal)->text(), Text(5658));
        }
        w.WPRObject.Execute(QStringLiteral("DROP TRIGGER IF EXISTS RefuseLabour"));
        w.WPRObject.Execute(QStringLiteral("UPDATE Minute SET CoeffOnTime = 1, Unit = '' WHERE TaskIndex = ? AND "
                                           "LineNumber IN (0, 3)"),
                            {Task11});
        w.Minute.MinuteInErrorCalc = false;
    }
}

// The cost recalculation of the minute's Calc menu brings a minute left to
// recalculate up to date, and the user stays on the same cell.
TEST_F(PosteMinuteTest, CalcMenuRecalculatesTheMinuteInPlace)
{
    Poste& w = openMinutes();
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    const int row = rowOf(w, Task11, 3);
    const int quantity = column(w, minute::SlotQuantity);
    w.WPRObject.Execute(QStringLiteral("UPDATE Minute SET Quantity = 3 WHERE TaskIndex = ? AND LineNumber = 3"),
                        {Task11});
    w.WPRObject.Execute(QStringLiteral("UPDATE Minute SET Unit = 'RECALC!' WHERE LineNumber = 0"));
    w.Minute.MinuteInErrorCalc = true;
    minuteSheet(w).setActiveCell(row, quantity);
    for (const qint16 item : {qint16(3), qint16(4)}) {
        SCOPED_TRACE(item);
        w.MinuteView().CommitAndBeginTrans(-1, QString());
        w.MinuteView().MMnuCalcItem_Click(item);
        EXPECT_EQ(minuteSheet(w).activeCell().row, row);
        EXPECT_EQ(minuteSheet(w).activeCell().col, quantity);
        EXPECT_TRUE(w.F1Book1(2)->isEnabled());
    }
    EXPECT_FALSE(w.Minute.MinuteInErrorCalc);
    EXPECT_DOUBLE_EQ(Stored(w, Task11, 3, "TotalAmountForTime"), 3 * 2 * 45.0);
    EXPECT_DOUBLE_EQ(minuteSheet(w).number(row, column(w, minute::SlotTotalAmountForTime)), 3 * 2 * 45.0);
    EXPECT_EQ(test::StoredValue(w, Task11, 0, "Unit").toString(), QString());
}

TEST_F(PosteMinuteTest, ClosingPutsTheMinuteCostOnTheTask)
{
    Poste& w = openMinutes();
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    const int row = rowOf(w, Task11, 3);
    Type(w, row, column(w, minute::SlotTimePerUnit), QStringLiteral("2"));
    // Two hours of the rate of 45.
    EXPECT_DOUBLE_EQ(Stored(w, Task11, 3, "TotalAmountForTime"), 90);
    const double cost = w.Minute.PRtotal;
    EXPECT_DOUBLE_EQ(cost, 25 + 4 + 90);
    w.MenuStrip(QStringLiteral("A"));
    dao::Recordset task = w.WPRObject.OpenRecordset(
        QStringLiteral("SELECT WPRPRDataFromMinute FROM WordProc WHERE WPRIndex = ?"), {Task11}, dao::dbOpenSnapshot);
    EXPECT_DOUBLE_EQ(task(0).Value().toDouble(), cost);
    EXPECT_DOUBLE_EQ(Stored(w, Task11, 0, "TotalCost"), cost);
    w.MenuStrip(QStringLiteral("M"));
    EXPECT_DOUBLE_EQ(w.Minute.PRtotal, cost);

    // Three lines typed, as the user sees them.
    for (const QString& task : {Task11, Task12, Task2}) {
        const int line = task == Task11 ? 3 : 1;
        Type(w, rowOf(w, task, line), column(w, minute::SlotDescription), QStringLiteral("Ligne de ") + task.left(6));
        Type(w, rowOf(w, task, line), column(w, minute::SlotQuantity), QStringLiteral("3"));
    }
    EXPECT_EQ(minuteSheet(w).text(rowOf(w, Task2, 1), column(w, minute::SlotDescription)),
              QStringLiteral("Ligne de 010200"));
    if (const QByteArray keep = qgetenv("ZERADERU_TYPED_SHOT"); !keep.isEmpty()) {
        w.resize(1900, 500);
        w.grab().save(QString::fromLocal8Bit(keep));
    }
}

TEST_F(PosteMinuteTest, UndoRevertsTheLastTypedValueOnly)
{
    Poste& w = openMinutes();
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    const int row = rowOf(w, Task11, 3);
    const int quantity = column(w, minute::SlotQuantity);
    EXPECT_FALSE(tool("ID_Annuler").enabled());
    Type(w, row, quantity, QStringLiteral("2"));
    Type(w, row, column(w, minute::SlotTimePerUnit), QStringLiteral("3"));
    EXPECT_TRUE(tool("ID_Annuler").enabled());
    EXPECT_EQ(tool("ID_Annuler").caption(), Text(143) + QLatin1Char(' ') + Text(3948));
    EXPECT_DOUBLE_EQ(Stored(w, Task11, 3, "TotalAmountForTime"), 2 * 3 * 45.0);
    w.MinuteView().RollBackTheTrans();
    EXPECT_FALSE(w.MinuteView().UndoPending());
    EXPECT_FALSE(tool("ID_Annuler").enabled());
    // The time is gone, the quantity typed before it stays.
    EXPECT_DOUBLE_EQ(Stored(w, Task11, 3, "TimePerUnit"), 2);
    EXPECT_DOUBLE_EQ(Stored(w, Task11, 3, "Quantity"), 2);
    EXPECT_DOUBLE_EQ(minuteSheet(w).number(row, quantity), 2);
    EXPECT_DOUBLE_EQ(minuteSheet(w).number(row, column(w, minute::SlotTimePerUnit)), 2);
    EXPECT_EQ(minuteSheet(w).activeCell().row, row);
    // Leaving the minute commits: nothing is pending, the file keeps the values.
    Type(w, row, quantity, QStringLiteral("4"));
    w.MenuStrip(QStringLiteral("A"));
    EXPECT_FALSE(w.MinuteView().UndoPending());
    EXPECT_EQ(w.MyWorkspace.TransactionLevel(), 0);
    EXPECT_DOUBLE_EQ(Stored(w, Task11, 3, "Quantity"), 4);
}

// A line whose stored discount is out of range cannot be recalculated: the
// typed value, the line and the minute totals are put back as before the edit.
TEST_F(PosteMinuteTest, AFailedLineRecalculationPutsTheLineAndTheTotalsBack)
{
    Poste& w = openMinutes();
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    const int row = rowOf(w, Task11, 3);
    const int quantity = column(w, minute::SlotQuantity);
    w.WPRObject.Execute(
        QStringLiteral("UPDATE Minute SET PriceOff = 150, Supplier = NULL WHERE TaskIndex = ? AND LineNumber = 3"),
        {Task11});
    const std::array<double, 4> totals = {w.Minute.PxTotalFo, w.Minute.NbHrsTotal, w.Minute.PxTotalMo,
                                          w.Minute.PRtotal};
    testsupport::Ui().expectBox(Text(3963));
    Type(w, row, quantity, QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(Stored(w, Task11, 3, "Quantity"), 1);
    EXPECT_DOUBLE_EQ(Stored(w, Task11, 3, "TotalSupply"), 90);
    EXPECT_DOUBLE_EQ(minuteSheet(w).number(row, quantity), 1);
    EXPECT_EQ((std::array<double, 4>{w.Minute.PxTotalFo, w.Minute.NbHrsTotal, w.Minute.PxTotalMo, w.Minute.PRtotal}),
              totals);
    EXPECT_TRUE(w.Minute.MinuteInErrorCalc);
    dao::Recordset line = w.WPRObject.OpenRecordset(
        QStringLiteral("SELECT Supplier IS NULL, Supplier FROM Minute WHERE TaskIndex = ? AND LineNumber = 3"),
        {Task11}, dao::dbOpenSnapshot);
    EXPECT_EQ(line(0).Value().toInt(), 0);
    EXPECT_EQ(line(1).Value().toString(), QString());
    dao::Recordset header =
        w.WPRObject.OpenRecordset(QStringLiteral("SELECT Unit FROM Minute WHERE TaskIndex = ? AND LineNumber = 0"),
                                  {Task11}, dao::dbOpenSnapshot);
    EXPECT_EQ(header(0).Value().toString(), QStringLiteral("RECALC!"));

    // Once the discount is mended the same value goes through.
    Type(w, row, column(w, minute::SlotPriceOff), QStringLiteral("0"));
    Type(w, row, quantity, QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(Stored(w, Task11, 3, "Quantity"), 7);
    EXPECT_DOUBLE_EQ(Stored(w, Task11, 3, "TotalAmountForTime"), 7 * 2 * 45.0);
}

// A forced-price column locked by the user opens on the lines of the tasks that
// the sharing user owns; a built-in owner text opens nothing.
TEST_F(PosteMinuteTest, LockedForcedPricesOpenOnlyToTheTaskOwner)
{
    Poste& w = openMinutes();
    auto& forced = G().Estimates.ColumnDefs[std::size_t(w.QuotationID)][minute::SlotFreeDouble2];
    forced.PositionOfField = 30;
    forced.Width = 1000;
    forced.AllowEntry = 2;
    w.TheGlobalSharingUSER = QStringLiteral("PAUL");
    w.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET TheTaskOwner = ? WHERE WPRIndex = ?"),
                        {QStringLiteral("paul[\\bureau"), Task12});
    w.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET TheTaskOwner = ? WHERE WPRIndex = ?"),
                        {QStringLiteral("{NYQPPLACXOWORXQBB}"), Task2});
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    // The estimate is shared by Paul (as its file name would say).
    w.TheGlobalSharingUSER = QStringLiteral("PAUL");
    w.MinuteView().FullyRebindTheODBC();
    const int c = column(w, minute::SlotFreeDouble2);
    ASSERT_GT(c, 3);
    EXPECT_FALSE(minuteSheet(w).canEdit(rowOf(w, Task11, 3), c));
    EXPECT_TRUE(minuteSheet(w).canEdit(rowOf(w, Task12, 1), c));
    EXPECT_FALSE(minuteSheet(w).canEdit(rowOf(w, Task2, 1), c));
}

TEST_F(PosteMinuteTest, MinuteSelectionsTakeTheShapesTheMinuteAllows)
{
    Poste& w = openMinutes();
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    sheet::SheetView* view = w.F1Book1(2);
    sheet::Sheet& sheet = w.MinuteView().MinuteBook().sheet(1);
    const int row = rowOf(w, Task11, 3);
    const auto select = [&](const sheet::Range& range) {
        sheet.setSelection(range);
        Q_EMIT view->SelChange(); // as a click or a drag raises it
        return sheet.selection().areas.front();
    };
    // The line's own columns are not selected: column 4 instead.
    EXPECT_EQ(select(sheet::Range::cell(row, 2)), sheet::Range::cell(row, 4));
    // Two cells of a line make the whole line, the active cell kept.
    EXPECT_EQ(select(sheet::Range{row, 5, row, 6}), (sheet::Range{row, 1, row, sheet::MaxCols}));
    EXPECT_EQ(sheet.activeCell().col, 5);
    // A column heading clicked gives the previous cell back.
    EXPECT_EQ(select(sheet::Range{1, 7, sheet::MaxRows, 7}), sheet::Range::cell(row, 5));
    // The sheet's last row is never selected.
    const int last = sheet.rowCount();
    EXPECT_EQ(select(sheet::Range::cell(last, 5)), sheet::Range::cell(last - 1, 5));
    // With a Shift anchor the lines run from the anchor to the active row.
    w.Keys.MouseDownHeaderRow = row - 1;
    sheet.setSelection(sheet::Range{row + 1, 5, row + 1, 6});
    Q_EMIT view->SelChange();
    EXPECT_EQ(sheet.selection().areas.front(), (sheet::Range{row - 1, 1, row + 1, sheet::MaxCols}));
    EXPECT_EQ(sheet.activeCell().row, row + 1);
}

// A single cell of the description column takes multi-line text (Alt+Enter types a line
// break); the next column and a whole-line selection do not.
TEST_F(PosteMinuteTest, TheDescriptionCellTakesLineBreaksAndOtherSelectionsDoNot)
{
    Poste& w = openMinutes();
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    sheet::SheetView& view = *w.F1Book1(2);
    view.setEnabled(true);
    sheet::Sheet& sheet = w.MinuteView().MinuteBook().sheet(1);
    const int row = rowOf(w, Task11, 3);
    const int description = column(w, minute::SlotDescription);
    sheet.setTopLeft(row, 4);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      view.layout().cellRect(row, description, row, description).center());
    EXPECT_TRUE(view.MultiLineEntry());
    QTest::keyClick(&view, Qt::Key_Right); // the next column shown
    EXPECT_GT(sheet.activeCell().col, description);
    EXPECT_FALSE(view.MultiLineEntry());

    QTest::keyClick(&view, Qt::Key_Left); // back to the description
    EXPECT_TRUE(view.MultiLineEntry());
    QTest::keyClicks(&view, QStringLiteral("Tube"));
    QTest::keyClick(&view, Qt::Key_Return, Qt::AltModifier);
    QTest::keyClicks(&view, QStringLiteral("3/4"));
    EXPECT_TRUE(view.isEditing());
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(StoredValue(w, Task11, 3, "Description").toString(), QStringLiteral("Tube\n3/4"));

    sheet.setSelection(sheet::Range{row, description, row + 1, description}); // as a drag down the column
    Q_EMIT view.SelChange();
    EXPECT_EQ(sheet.selection().areas.front(), (sheet::Range{row, 1, row + 1, sheet::MaxCols}));
    EXPECT_FALSE(view.MultiLineEntry());
}

// In a shared estimate a line of a task another user owns is not typed into.
TEST_F(PosteMinuteTest, TypingIntoATaskOfAnotherSharingUserIsRefused)
{
    Poste& w = openMinutes();
    w.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET TheTaskOwner = ? WHERE WPRIndex = ?"),
                        {QStringLiteral("jean[\\bureau"), Task11});
    w.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET TheTaskOwner = ? WHERE WPRIndex = ?"),
                        {QStringLiteral("paul[\\bureau"), Task12});
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    w.TheGlobalSharingUSER = QStringLiteral("PAUL");
    const int quantity = column(w, minute::SlotQuantity);
    const double before = Stored(w, Task11, 3, "Quantity");
    sheet::SheetView& view = *w.F1Book1(2);
    w.MinuteView().MinuteBook().sheet(1).setActiveCell(rowOf(w, Task11, 3), quantity);
    testsupport::Ui().expectBox(Text(8337));
    EXPECT_FALSE(view.beginEdit(true));
    EXPECT_DOUBLE_EQ(Stored(w, Task11, 3, "Quantity"), before);
    // Paul's own task takes the value.
    Type(w, rowOf(w, Task12, 1), quantity, QStringLiteral("4"));
    EXPECT_DOUBLE_EQ(Stored(w, Task12, 1, "Quantity"), 4);
}

TEST_F(PosteMinuteTest, OpeningAMinuteCompletesItAndRecalculatesOneLeftOpen)
{
    const QString path = MakeMinuteEstimate();
    {
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        db.Execute(QStringLiteral("DELETE FROM Minute WHERE TaskIndex = ?"), {Task12});
        db.Close();
    }
    startup::BuildMinuteFieldTable();
    Poste& w = open(path);
    // Task 2's minute was left open by a run that ended: its stored total is stale.
    w.WPRObject.Execute(QStringLiteral("UPDATE Minute SET Familly = '-' WHERE TaskIndex = ? AND LineNumber = 0"),
                        {Task2});
    w.WPRObject.Execute(QStringLiteral("UPDATE Minute SET Quantity = 2 WHERE TaskIndex = ? AND LineNumber = 1"),
                        {Task2});
    // An empty task opens with its lines 0 and 1.
    selectTask(w, 3);
    w.MenuStrip(QStringLiteral("M"));
    EXPECT_DOUBLE_EQ(Stored(w, Task12, 0, "LineNumber"), 0);
    dao::Recordset count = w.WPRObject.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Minute WHERE TaskIndex = ?"),
                                                     {Task12}, dao::dbOpenSnapshot);
    EXPECT_EQ(count(0).Value().toInt(), 2);
    EXPECT_GT(rowOf(w, Task12, 1), 0);
    w.MenuStrip(QStringLiteral("A"));

    // The minute left open is recalculated as it opens: 2 x 300.
    selectTask(w, 4);
    w.MenuStrip(QStringLiteral("M"));
    EXPECT_DOUBLE_EQ(Stored(w, Task2, 1, "TotalSupply"), 600);
    EXPECT_DOUBLE_EQ(w.Minute.PxTotalFo, 600);
    EXPECT_FALSE(w.Minute.MinuteInErrorCalc);
    EXPECT_DOUBLE_EQ(minuteSheet(w).number(rowOf(w, Task2, 1), column(w, minute::SlotTotalSupply)), 600);
}

// The task header under the sheet follows the typed values and the line under the cursor.
TEST_F(PosteMinuteTest, ThePanelShowsTheMinuteTotalsAndTheCurrentLine)
{
    Poste& w = openMinutes();
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    const minute::MinuteInfoPanel& panel = *w.MinuteView().MinuteInfo();
    ASSERT_TRUE(panel.isVisible());
    EXPECT_GE(panel.geometry().top(), w.F1Book1(2)->geometry().bottom() - 10);
    const int row = rowOf(w, Task11, 3);
    // Twenty times two hours of the rate of 45.
    Type(w, row, column(w, minute::SlotQuantity), QStringLiteral("20"));
    const QString money = QLatin1Char(' ') + w.Options.MasterMoney;
    using P = minute::MinuteInfoPanel;
    const std::array<std::pair<P::TotalLabel, QString>, 4> totals = {{
        {P::SuppliesTotal, "29.00" + money},
        {P::HoursTotal, "40.00 " + Text(3084)},
        {P::LabourTotal, "1,800.00" + money},
        {P::CostTotal, "1,829.00" + money},
    }};
    for (const auto& [label, text] : totals)
        EXPECT_EQ(panel.total(label)->text(), text);
    EXPECT_EQ(panel.info(P::DescriptionInfo)->text(), QStringLiteral("Pose"));
    EXPECT_EQ(panel.info(P::LineNumberInfo)->text(), QStringLiteral("3"));
    EXPECT_EQ(panel.info(P::TimeKindInfo)->text(), minuteSheet(w).text(row, column(w, minute::SlotTimeKind)));
    EXPECT_FALSE(panel.info(P::TimeKindInfo)->text().isEmpty());

    // A line that cannot be recalculated leaves the totals out of date: they read the
    // recalculation notice in red once the cursor moves, here up to a line of labour kind 0.
    w.WPRObject.Execute(QStringLiteral("UPDATE Minute SET PriceOff = 150 WHERE TaskIndex = ? AND LineNumber = 3"),
                        {Task11});
    testsupport::Ui().expectBox(Text(3963));
    Type(w, row, column(w, minute::SlotQuantity), QStringLiteral("7"));
    ASSERT_TRUE(w.Minute.MinuteInErrorCalc);
    QTest::keyClick(w.F1Book1(2), Qt::Key_Up);
    ASSERT_EQ(minuteSheet(w).activeCell().row, rowOf(w, Task11, 2));
    EXPECT_EQ(panel.info(P::DescriptionInfo)->text(), QStringLiteral("Gaine"));
    EXPECT_EQ(panel.info(P::LineNumberInfo)->text(), QStringLiteral("2"));
    EXPECT_EQ(panel.info(P::TimeKindInfo)->text(), QString());
    for (const auto& [label, text] : totals) {
        EXPECT_EQ(panel.total(label)->text(), Text(5658));
        EXPECT_TRUE(panel.total(label)->styleSheet().contains(QLatin1String("red")));
    }
}

// Three lines typed, the estimate saved, closed and opened again: the same totals and cost.
TEST_F(PosteMinuteTest, TypedMinuteTotalsSurviveSaveAndReopen)
{
    startup::BuildMinuteFieldTable();
    const QString path = MakeMinuteEstimate();
    Poste& w = open(path);
    // Lines 1 and 2 open to typing.
    showTypableTask11(w);
    for (const auto& [line, slot, typed] :
         {std::tuple{1, minute::SlotQuantity, "12"}, std::tuple{2, minute::SlotPricePerUnit, "3,5"},
          std::tuple{3, minute::SlotTimePerUnit, "1.5"}})
        Type(w, rowOf(w, Task11, line), column(w, slot), QString::fromLatin1(typed));
    const std::array<double, 4> typed = {w.Minute.PxTotalFo, w.Minute.NbHrsTotal, w.Minute.PxTotalMo, w.Minute.PRtotal};
    // 12 x 2.5 + 4 x 3.5 of supplies, 1.5 hours of 45.
    EXPECT_EQ(typed, (std::array<double, 4>{30 + 14, 1.5, 67.5, 44 + 67.5}));
    static_cast<startup::EstimateWindowBase&>(w).SetNeedToSave();
    ASSERT_TRUE(w.Find<estimatefile::SharingWindow>()->SaveByFileCommand());
    w.Quitting = true;
    startup::ReleaseEstimateSlot(slot_);

    Poste& again = open(path);
    dao::Recordset task = again.WPRObject.OpenRecordset(
        QStringLiteral("SELECT WPRPRDataFromMinute FROM WordProc WHERE WPRIndex = ?"), {Task11}, dao::dbOpenSnapshot);
    EXPECT_DOUBLE_EQ(task(0).Value().toDouble(), typed[3]);
    selectTask(again, 2);
    again.MenuStrip(QStringLiteral("M"));
    EXPECT_EQ((std::array<double, 4>{again.Minute.PxTotalFo, again.Minute.NbHrsTotal, again.Minute.PxTotalMo,
                                     again.Minute.PRtotal}),
              typed);
    EXPECT_FALSE(again.Minute.MinuteInErrorCalc);
    EXPECT_EQ(again.MinuteView().MinuteInfo()->total(minute::MinuteInfoPanel::CostTotal)->text(),
              QStringLiteral("111.50 ") + again.Options.MasterMoney);
}

// F4 goes from the task view to the minute and back; a sheet short enough for one
// task's lines crosses into the next task on Down, and stays at the estimate's end.
TEST_F(PosteMinuteTest, ArrowsCrossIntoTheNextTaskAndF4GoesBack)
{
    Poste& w = openMinutes();
    w.setMinimumSize(0, 0);
    w.resize(900, 30); // the minute sheet holds one task's lines at a time
    selectTask(w, 2);
    QTest::keyClick(w.F1Book1(0), Qt::Key_F4);
    ASSERT_EQ(w.TheWhereAmIString, QStringLiteral("M"));
    sheet::SheetView* view = w.F1Book1(2);
    sheet::Sheet& s = minuteSheet(w);
    ASSERT_GT(rowOf(w, Task11, 3), 0);
    ASSERT_EQ(rowOf(w, Task12, 1), 0);
    const int quantity = column(w, minute::SlotQuantity);

    // Shift held selects whole lines from where it went down, within the task only.
    s.setActiveCell(rowOf(w, Task11, 1), quantity);
    const auto downWithShiftHeld = [view] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
        QCoreApplication::sendEvent(view, &press);
    };
    QTest::keyPress(view, Qt::Key_Shift, Qt::ShiftModifier);
    downWithShiftHeld();
    downWithShiftHeld();
    const sheet::Range lines = s.selection().areas.front();
    EXPECT_EQ(lines.row1, rowOf(w, Task11, 1));
    EXPECT_EQ(lines.row2, rowOf(w, Task11, 3));
    EXPECT_TRUE(lines.isWholeRows());
    downWithShiftHeld();
    EXPECT_EQ(s.activeCell().row, rowOf(w, Task11, 3));
    QTest::keyRelease(view, Qt::Key_Shift);

    // Down from the sheet's last row: the next task's first line, in the same column.
    s.setActiveCell(w.MinuteView().LastMinuteContentRow(), quantity);
    QTest::keyClick(view, Qt::Key_Down);
    ASSERT_GT(rowOf(w, Task12, 1), 0);
    EXPECT_EQ(s.activeCell().row, rowOf(w, Task12, 1));
    EXPECT_EQ(s.activeCell().col, quantity);
    EXPECT_TRUE(view->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.Minute.TaskCurrentlyOpen == Task12; }));
    // Up from the first row: back below the previous task's last line.
    s.setActiveCell(1, quantity);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(s.activeCell().row, rowOf(w, Task11, 3));

    // At the estimate's end Down stays, the sheet enabled.
    selectTask(w, 4);
    w.MenuStrip(QStringLiteral("A"));
    w.MenuStrip(QStringLiteral("M"));
    ASSERT_GT(rowOf(w, Task2, 1), 0);
    s.setActiveCell(w.MinuteView().LastMinuteContentRow(), quantity);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(s.activeCell().row, w.MinuteView().LastMinuteContentRow());
    EXPECT_GT(rowOf(w, Task2, 1), 0);
    EXPECT_TRUE(view->isEnabled());

    QTest::keyClick(view, Qt::Key_F4);
    EXPECT_EQ(w.TheWhereAmIString, QStringLiteral("A"));
}

// Page Down near the end of a long minute goes on into the next task's lines.
TEST_F(PosteMinuteTest, PageDownAtTheEndOfATaskGoesOnIntoTheNextTask)
{
    Poste& w = openMinutes();
    for (int line = 4; line <= 60; ++line)
        w.WPRObject.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, TimeUnit, "
                                           "Supplier, Reference, Familly, UserDefinedField, DatabaseSource, "
                                           "FreeField, IndexForWholeMinute) VALUES (?, ?, 'Ligne', '', '', '', '', "
                                           "'', '', '', '', 0)"),
                            {Task11, line});
    w.setMinimumSize(0, 0);
    w.resize(900, 200); // the sheet holds task 1.1's lines only, a page is a few rows
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    sheet::Sheet& s = minuteSheet(w);
    ASSERT_GT(rowOf(w, Task11, 60), 0);
    ASSERT_EQ(rowOf(w, Task12, 1), 0);
    const int quantity = column(w, minute::SlotQuantity);
    s.setActiveCell(rowOf(w, Task11, 59), quantity);
    QTest::keyClick(w.F1Book1(2), Qt::Key_PageDown);
    ASSERT_GT(rowOf(w, Task12, 1), 0);
    EXPECT_GE(s.activeCell().row, rowOf(w, Task12, 1));
    EXPECT_EQ(s.activeCell().col, quantity);
    EXPECT_TRUE(w.F1Book1(2)->isEnabled());
    // Page Up from there goes back into task 1.1's lines.
    QTest::keyClick(w.F1Book1(2), Qt::Key_PageUp);
    QTest::keyClick(w.F1Book1(2), Qt::Key_PageUp);
    EXPECT_GT(rowOf(w, Task11, 1), 0);
    EXPECT_EQ(s.text(s.activeCell().row, 2), Task11);
}

// Tab and Shift+Tab end the typing as Enter does and move across, so the next keys go into
// the next cell; an arrow ends an edit begun by typing and moves inside one begun with F2.
TEST_F(PosteMinuteTest, TabEndsTheTypingAndTheNextKeysGoIntoTheNextCell)
{
    Poste& w = openMinutes();
    showTypableTask11(w);
    sheet::SheetView* view = w.F1Book1(2);
    sheet::Sheet& s = minuteSheet(w);
    const int row = rowOf(w, Task11, 3);
    const int unit = column(w, minute::SlotUnit);
    s.setActiveCell(row, column(w, minute::SlotDescription));
    QTest::keyClicks(view, QStringLiteral("Tube"));
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(s.activeCell().col, unit);
    QTest::keyClicks(view, QStringLiteral("m"));
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(s.activeCell().col, column(w, minute::SlotQuantity));
    QTest::keyClicks(view, QStringLiteral("7"));
    QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(s.activeCell().col, unit);
    EXPECT_EQ(test::StoredValue(w, Task11, 3, "Description").toString(), QStringLiteral("Tube"));
    EXPECT_EQ(test::StoredValue(w, Task11, 3, "Unit").toString(), QStringLiteral("m"));
    EXPECT_DOUBLE_EQ(Stored(w, Task11, 3, "Quantity"), 7);

    // F2: Left moves in the text, the cell stays.
    QTest::keyClick(view, Qt::Key_F2);
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClicks(view, QStringLiteral("2"));
    EXPECT_TRUE(view->isEditing());
    EXPECT_EQ(s.activeCell().col, unit);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(test::StoredValue(w, Task11, 3, "Unit").toString(), QStringLiteral("2m"));
    // Typed, then Up: stored, and the cursor on the line above.
    s.setActiveCell(row, unit);
    QTest::keyClicks(view, QStringLiteral("u"));
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(s.activeCell().row, rowOf(w, Task11, 2));
    EXPECT_EQ(test::StoredValue(w, Task11, 3, "Unit").toString(), QStringLiteral("u"));
    EXPECT_EQ(test::StoredValue(w, Task11, 2, "Unit").toString(), QString());
}

// A line without a currency or a kind, such as a line just inserted with Ctrl+Down, shows
// nothing in those columns, as after a typed 0; a line with one shows its code text.
TEST_F(PosteMinuteTest, ALineWithoutKindsShowsThoseCellsEmpty)
{
    Poste& w = openMinutes();
    showTypableTask11(w);
    sheet::Sheet& s = minuteSheet(w);
    s.setActiveCell(rowOf(w, Task11, 3), column(w, minute::SlotDescription));
    QTest::keyClick(w.F1Book1(2), Qt::Key_Down, Qt::ControlModifier);
    const int inserted = rowOf(w, Task11, 4);
    ASSERT_GT(inserted, 0);
    const struct {
        int row;
        int slot;
        QString shown;
    } cases[] = {
        {inserted, minute::SlotSupplyKind, {}},
        {inserted, minute::SlotTimeKind, {}},
        {inserted, minute::SlotLocalDouble, {}},
        {rowOf(w, Task11, 3), minute::SlotSupplyKind, {}}, // labour only
        {rowOf(w, Task11, 3), minute::SlotTimeKind, QStringLiteral("02 - Electricien")},
        {rowOf(w, Task11, 1), minute::SlotSupplyKind, QStringLiteral("03 - Fournitures")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(s.text(c.row, column(w, c.slot)), c.shown);
        if (c.shown.isEmpty()) {
            EXPECT_EQ(s.number(c.row, column(w, c.slot)), 0);
        }
    }
    // A typed 0 takes the line's currency away and empties the cell.
    Type(w, rowOf(w, Task11, 1), column(w, minute::SlotLocalDouble), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(Stored(w, Task11, 1, "LocalDouble"), 0);
    EXPECT_EQ(s.text(rowOf(w, Task11, 1), column(w, minute::SlotLocalDouble)), QString());
}

// Delete clears the cell of a line as if typed empty; on a row that is no line it changes nothing.
TEST_F(PosteMinuteTest, DeleteClearsALineCellAndNotAHeader)
{
    Poste& w = openMinutes();
    showTypableTask11(w);
    sheet::Sheet& s = minuteSheet(w);
    const int row = rowOf(w, Task11, 1);
    s.setActiveCell(row, column(w, minute::SlotQuantity));
    QTest::keyClick(w.F1Book1(2), Qt::Key_Delete);
    dao::Recordset line = w.WPRObject.OpenRecordset(
        QStringLiteral("SELECT Quantity, TotalCost FROM Minute WHERE TaskIndex = ? AND LineNumber = 1"), {Task11},
        dao::dbOpenSnapshot);
    EXPECT_EQ(line(0).Value().toDouble(), 0);
    EXPECT_EQ(line(1).Value().toDouble(), 0);
    EXPECT_EQ(s.number(row, column(w, minute::SlotQuantity)), 0);

    // The row above the first line is no line: Delete says so and changes nothing.
    const int above = rowOf(w, Task11, 1) - 1;
    s.setActiveCell(above, column(w, minute::SlotDescription));
    const QString before = s.text(above, column(w, minute::SlotDescription));
    testsupport::Ui().expectBox(Text(1424) + QStringLiteral("\r\r") + Text(5317));
    QTest::keyClick(w.F1Book1(2), Qt::Key_Delete);
    EXPECT_EQ(s.text(above, column(w, minute::SlotDescription)), before);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// A letter typed in the supply-kind column opens its list on the line's kind; arrows
// and Escape store nothing, a click stores the clicked kind.
TEST_F(PosteMinuteTest, ALetterInTheKindColumnOpensItsPickerPreselected)
{
    Poste& w = openMinutes();
    showTypableTask11(w);
    sheet::Sheet& s = minuteSheet(w);
    const int row = rowOf(w, Task11, 1);
    s.setActiveCell(row, column(w, minute::SlotSupplyKind));
    QTest::keyClicks(w.F1Book1(2), QStringLiteral("f"));
    minute::MinutePickerList* list = w.MinuteTools().SupplyList;
    ASSERT_TRUE(list->isVisible());
    EXPECT_FALSE(w.F1Book1(2)->isEditing());
    EXPECT_TRUE(list->currentItem()->text().startsWith(QStringLiteral("03")));
    EXPECT_TRUE(w.MinuteTools().EditButton->isVisible());
    EXPECT_EQ(w.MinuteTools().EditButton->text(), Text(2285));
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(w.MinuteTools().EditButton->isVisible());
    auto kindOfLine = [&] {
        dao::Recordset line = w.WPRObject.OpenRecordset(
            QStringLiteral("SELECT SupplyKind FROM Minute WHERE TaskIndex = ? AND LineNumber = 1"), {Task11},
            dao::dbOpenSnapshot);
        return line(0).Value().toInt();
    };
    EXPECT_EQ(kindOfLine(), 3);

    // A digit types the kind by number instead.
    QTest::keyClicks(w.F1Book1(2), QStringLiteral("4"));
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(w.F1Book1(2)->isEditing());
    QTest::keyClick(w.F1Book1(2), Qt::Key_Escape);

    QTest::keyClicks(w.F1Book1(2), QStringLiteral("x"));
    ASSERT_TRUE(list->isVisible());
    QListWidgetItem* other = list->item(list->currentRow() == 0 ? 1 : 0);
    const int picked = other->text().left(2).toInt();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(other).center());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(kindOfLine(), picked);
    EXPECT_TRUE(s.text(row, column(w, minute::SlotSupplyKind)).startsWith(other->text().left(2)));

    // F2 or a double click on the cell opens the list too, never an in-cell edit.
    QTest::keyClick(w.F1Book1(2), Qt::Key_F2);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(w.F1Book1(2)->isEditing());
    QTest::keyClick(list, Qt::Key_Escape);
    sheet::SheetView& view = *w.F1Book1(2);
    s.setTopLeft(row, s.activeCell().col);
    const QPoint cell = view.layout().cellRect(row, s.activeCell().col, row, s.activeCell().col).center();
    ASSERT_TRUE(view.viewport()->rect().contains(cell));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(view.isEditing());
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(kindOfLine(), picked);
}

// Moving in the minute arms the tool-state timer; its tick sets the font checks and the
// attachment tools from the line's flags, and does nothing outside view M.
TEST_F(PosteMinuteTest, TheToolStateTimerFollowsTheCurrentLinesFlags)
{
    Poste& w = openMinutes();
    w.WPRObject.Execute(QStringLiteral("UPDATE Minute SET FreeField = ?, DataTextString = ? WHERE TaskIndex = ? AND "
                                       "LineNumber = 3"),
                        {QStringLiteral("    XX  Y "), QString(120, QLatin1Char('a')), Task11});
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    sheet::Sheet& s = minuteSheet(w);
    const int description = column(w, minute::SlotDescription);
    auto settle = [&] { EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Timer1.isActive(); }, 3000)); };
    // A selection made by the user: the view raises its selection change.
    auto select = [&](int row) {
        s.setSelection(sheet::Range::cell(row, description));
        Q_EMIT w.F1Book1(2)->SelChange();
    };

    select(rowOf(w, Task11, 3));
    EXPECT_TRUE(w.Timer1.isActive());
    EXPECT_EQ(w.Timer1.interval(), 500);
    settle();
    EXPECT_EQ(tool("ID_Italic").state(), 1);
    EXPECT_EQ(tool("ID_Bold").state(), 1);
    EXPECT_EQ(tool("ID_Underline").state(), 0);
    for (const char* id : {"ID_EditRowText", "ID_KillRowText", "ID_EditArrayCalc", "ID_KillArray"})
        EXPECT_TRUE(tool(id).enabled()) << id;
    for (const char* id : {"ID_CreateRowText", "ID_CreateArray"})
        EXPECT_FALSE(tool(id).enabled()) << id;
    EXPECT_TRUE(tool("ID_EditArrayCalc").visible());
    EXPECT_FALSE(tool("ID_EditArray").visible());

    // A line of status "S": every attachment tool off, the plain array tool shown.
    select(rowOf(w, Task11, 1));
    settle();
    for (const char* id : minute::AttachmentToolIds)
        EXPECT_FALSE(tool(id).enabled()) << id;
    EXPECT_TRUE(tool("ID_EditArray").visible());
    EXPECT_FALSE(tool("ID_EditArrayCalc").visible());
    EXPECT_EQ(tool("ID_Italic").state(), 1); // flags of 4 characters: the font ones count as set

    // Two whole lines selected: off too, though the current line has attachments.
    select(rowOf(w, Task11, 3));
    settle();
    ASSERT_TRUE(tool("ID_EditRowText").enabled());
    s.setSelection(sheet::Range::rows(rowOf(w, Task11, 2), rowOf(w, Task11, 3)));
    Q_EMIT w.F1Book1(2)->SelChange();
    settle();
    EXPECT_FALSE(tool("ID_EditRowText").enabled());

    // A tool whose command is not built stays disabled whatever the line allows.
    toolbars::SetCommandAvailability([](const QString& id) { return id != QLatin1String("ID_KillArray"); });
    select(rowOf(w, Task11, 3));
    settle();
    EXPECT_TRUE(tool("ID_EditRowText").enabled());
    EXPECT_FALSE(tool("ID_KillArray").enabled());
    toolbars::SetCommandAvailability({});

    // Outside view M the armed timer keeps ticking without effect.
    w.MenuStrip(QStringLiteral("B"));
    ASSERT_EQ(w.TheWhereAmIString, QStringLiteral("B"));
    w.Timer1.start();
    QTest::qWait(700);
    EXPECT_TRUE(w.Timer1.isActive());
    w.Timer1.stop();
}

// The picker's edit button jumps to the environment page and shows the return button;
// the return button goes back to the minute where it was, unless the open task changed.
TEST_F(PosteMinuteTest, TheReturnButtonBringsTheUserBackToTheMinutePosition)
{
    Poste& w = openMinutes();
    selectTask(w, 2);
    w.MenuStrip(QStringLiteral("M"));
    sheet::Sheet& s = minuteSheet(w);
    const int kindColumn = column(w, minute::SlotSupplyKind);
    const int row = rowOf(w, Task11, 3);
    auto jump = [&] {
        s.setActiveCell(row, kindColumn);
        QTest::keyClicks(w.F1Book1(2), QStringLiteral("f"));
        EXPECT_TRUE(w.MinuteTools().SupplyList->isVisible());
        QTest::mouseClick(w.MinuteTools().EditButton, Qt::LeftButton);
        EXPECT_EQ(w.TheWhereAmIString, QStringLiteral("E"));
        EXPECT_TRUE(w.MinuteTools().CommandX5->isVisible());
        EXPECT_EQ(w.MinuteTools().CommandX5->text(), Text(5876));
        EXPECT_EQ(w.MinuteTools().Jump.ReturnPosition[2], row);
        EXPECT_EQ(w.MinuteTools().Jump.ReturnPosition[3], kindColumn);
    };
    jump();
    QTest::mouseClick(w.MinuteTools().CommandX5, Qt::LeftButton);
    EXPECT_EQ(w.TheWhereAmIString, QStringLiteral("M"));
    EXPECT_FALSE(w.MinuteTools().CommandX5->isVisible());
    EXPECT_FALSE(w.SSPanel5()->isVisible());
    EXPECT_EQ(s.activeCell().row, row);
    EXPECT_EQ(s.activeCell().col, kindColumn);

    // A kept row past the sheet's end is not restored; the kept column still is.
    const int description = column(w, minute::SlotDescription);
    jump();
    w.MinuteTools().Jump.ReturnPosition = {1, 1, s.lastRow() + 1, description};
    QTest::mouseClick(w.MinuteTools().CommandX5, Qt::LeftButton);
    EXPECT_LE(s.activeCell().row, s.lastRow());
    EXPECT_EQ(s.activeCell().col, description);

    // Another task opened meanwhile: the minute sheet stays where the view switch left it.
    const int other = rowOf(w, Task11, 1);
    jump();
    w.MinuteTools().Jump.ReturnPosition = {1, 1, other, description};
    w.MinuteTools().Jump.TaskOpenAtJump = Task2;
    QTest::mouseClick(w.MinuteTools().CommandX5, Qt::LeftButton);
    EXPECT_EQ(w.TheWhereAmIString, QStringLiteral("M"));
    EXPECT_FALSE(s.activeCell().row == other && s.activeCell().col == description);
}

TEST(MinutePickedCode, CutsTheCodeOutOfAnItemAndSizesTheList)
{
    struct Case {
        const char* item;
        bool userList;
        bool nameFirst;
        const char* code;
    };
    const Case cases[] = {
        {"07 - Cuivre", false, false, "07"}, {"Cuivre [07]", false, true, "07"}, {"012 - Rouge", true, false, "012"},
        {"Rouge [012]", true, true, "012"},  {"5", false, false, "50"},          {"  09 - ", false, false, "09"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(minute::PickedCode(QString::fromLatin1(c.item), c.userList, c.nameFirst), QLatin1String(c.code))
            << c.item;
    EXPECT_EQ(minute::PickerListHeight(1), 380);
    EXPECT_EQ(minute::PickerListHeight(20), 1500);
    EXPECT_EQ(minute::PickerListHeight(3), 760);
    const QStringList entries = {QStringLiteral("01 - A"), QStringLiteral("03 - C"), QStringLiteral("03 - D")};
    EXPECT_EQ(minute::PreselectedEntry(entries, QStringLiteral("03 - C"), false, false, 99), 1);
    EXPECT_EQ(minute::PreselectedEntry(entries, QStringLiteral("00 - none"), false, false, 99), -1);
}

} // namespace
} // namespace estimatewindow
