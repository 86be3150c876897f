// Prices on the shipped sample through the main window's tools: a price typed
// on a new task, selling prices marked to be recalculated, and the save that
// recalculates them first.
#include "EstimateFilesFixture.h"

#include "estimate/environment/SheetMap.h"
#include "estimate/tasks/TaskTree.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"

#include <QTest>

#include <cmath>

namespace mainwindowtest {

using startup::Text;
using testsupport::Ui;

namespace {

const QString RootKey = QStringLiteral("0100000000000000");
const QString NewTaskKey = QStringLiteral("0103030000000000"); // made after 3.2
constexpr int QuantityColumn = 4, UnitCostColumn = 5, TotalCostColumn = 6, UnitSellingColumn = 8,
              TotalSellingColumn = 9, TaskKeyColumn = 10;
constexpr int PricesToRecalculateText = 9941, ForcedPricesCompensatedText = 9942;

class PricingCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        startup::BuildMinuteFieldTable();
        PrepareTempFolderAndSettings();
        PrepareTools();
    }
    bool click(const char* id)
    {
        toolbars::UpdateMenusForCurrentView(0);
        toolbar::Tool* tool = frame->SSToolBarsMDITR->tool(QLatin1String(id));
        EXPECT_TRUE(tool && tool->enabled()) << id;
        return frame->SSToolBarsMDITR->clickTool(QLatin1String(id));
    }
    static void select(estimatewindow::Poste& window, const QString& key)
    {
        window.Catalog()->setCurrentItem(tasks::FindTreeItem(*window.Catalog(), TaskSheetRow(window, key) - 3));
    }
    // Task 3.3 made after 3.2 by the tool; its row.
    int newTask(estimatewindow::Poste& window)
    {
        select(window, QStringLiteral("0103020000000000"));
        EXPECT_TRUE(click("ID_Nouveauposte"));
        const int row = TaskSheetRow(window, NewTaskKey);
        EXPECT_GT(row, 0);
        return row;
    }
    // The same with quantity 4 typed on the task sheet.
    int newTaskOfFour(estimatewindow::Poste& window)
    {
        const int row = newTask(window);
        TypeInTaskSheet(window, row, QuantityColumn, QStringLiteral("4"));
        return row;
    }
    QString statusLine() const { return frame->StatusText(); }
};

// The sample compensates forced prices: a cost typed on a new task keeps the
// estimate's selling total by lowering the other tasks, the user is told, and
// the cost totals of the chapter and the estimate count the new task as the
// sheet does.
TEST_F(PricingCommands, ACostTypedOnANewTaskIsCountedInTheTotalsAndItsCompensationIsTold)
{
    estimatewindow::Poste& window = OpenWindow(Archive());
    ASSERT_TRUE(window.Options.ForcedPriceHasToBeCompensated);
    EXPECT_TRUE(click("ID_SommePR"));
    EXPECT_TRUE(click("ID_SommePV"));
    const double sellingBefore = TaskField(window, RootKey, "WPRForcedSellingTotalPrice");
    const double costBefore = TaskField(window, RootKey, "WPRForcedTotalPrice");
    const double otherTaskBefore = TaskField(window, QStringLiteral("0103010000000000"), "WPRForcedSellingTotalPrice");
    ASSERT_GT(sellingBefore, 1000);

    const int row = newTaskOfFour(window);
    TypeInTaskSheet(window, row, UnitCostColumn,
                    QStringLiteral("35") + startup::G().DecimalSeparator + QStringLiteral("50"));
    EXPECT_TRUE(click("ID_SommePR"));
    EXPECT_TRUE(click("ID_SommePV"));

    EXPECT_NEAR(TaskField(window, NewTaskKey, "WPRForcedTotalPrice"), 142, 0.005);
    // Priced at the estimate's margin, its unit price rounded to the cent.
    EXPECT_NEAR(TaskField(window, NewTaskKey, "WPRForcedSellingTotalPrice") / 142, sellingBefore / costBefore, 0.001);
    const sheet::Sheet& tasks = window.EstimateBook().sheet(1);
    for (const QString& key : {QStringLiteral("0103000000000000"), RootKey}) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_NEAR(TaskField(window, key, "WPRForcedTotalPrice"),
                    tasks.number(TaskSheetRow(window, key), TotalCostColumn), 0.005);
    }
    // The selling total is kept but for the rounding of unit prices; the other tasks carry the difference.
    EXPECT_NEAR(TaskField(window, RootKey, "WPRForcedSellingTotalPrice"), sellingBefore, 0.5);
    EXPECT_LT(TaskField(window, QStringLiteral("0103010000000000"), "WPRForcedSellingTotalPrice"), otherTaskBefore);
    EXPECT_EQ(statusLine(), Text(ForcedPricesCompensatedText));
}

// A new task marks the selling prices to be recalculated: outside consultation
// mode the status line names the tools, typing on does not hide it, and
// nothing reprices by itself.
TEST_F(PricingCommands, PricesMarkedWrongAreToldInTheStatusLine)
{
    estimatewindow::Poste& window = OpenWindow(Archive());
    EXPECT_TRUE(click("ID_SommePV"));
    ASSERT_FALSE(window.GlobalPVIsWrong);
    const int row = newTask(window);
    EXPECT_TRUE(window.GlobalPVIsWrong);
    EXPECT_EQ(statusLine(), Text(PricesToRecalculateText));
    EXPECT_EQ(window.EstimateBook().sheet(1).text(row, TotalSellingColumn), "#N/A");
    TypeInTaskSheet(window, row, QuantityColumn, QStringLiteral("4"));
    EXPECT_EQ(statusLine(), Text(PricesToRecalculateText));
    QTest::qWait(400);
    EXPECT_TRUE(window.GlobalPVIsWrong);
}

// In consultation mode the global recalculation follows by itself.
TEST_F(PricingCommands, PricesMarkedWrongAreRecalculatedInConsultationMode)
{
    estimatewindow::Poste& window = OpenWindow(Archive());
    frame->SSToolBarsMDITR->tool("ID_Mode")->setText(Text(1613));
    EXPECT_TRUE(click("ID_SommePV"));
    ASSERT_FALSE(window.GlobalPVIsWrong);
    const int row = newTask(window);
    ASSERT_EQ(window.EstimateBook().sheet(1).text(row, TotalSellingColumn), "#N/A");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.GlobalPVIsWrong; }));
    EXPECT_NE(window.EstimateBook().sheet(1).text(row, TotalSellingColumn), "#N/A");
    EXPECT_NE(statusLine(), Text(PricesToRecalculateText));
}

// Without "Recalculate before saving", prices marked to recalculate are saved
// only when the user agrees: No leaves the user's file as it was.
TEST_F(PricingCommands, PricesToRecalculateAreSavedOnlyWhenTheUserAgrees)
{
    const QString archive = Archive();
    estimatewindow::Poste& window = OpenWindow(archive);
    ASSERT_EQ(window.Options.FourthEnvirWord & 64, 0);
    const int row = newTaskOfFour(window);
    ASSERT_EQ(window.EstimateBook().sheet(1).text(row, TotalSellingColumn), "#N/A");
    const QByteArray before = testsupport::ReadFile(archive);

    Ui().expectBox(Text(7827), ui::vbNo).expectBox(Text(4092));
    EXPECT_TRUE(click("ID_Save"));
    EXPECT_EQ(testsupport::ReadFile(archive), before);
    EXPECT_TRUE(window.NeedToSave);

    Ui().expectBox(Text(7827), ui::vbYes);
    EXPECT_TRUE(click("ID_Save"));
    EXPECT_NE(testsupport::ReadFile(archive), before);
    EXPECT_FALSE(window.NeedToSave);
    EXPECT_TRUE(window.GlobalPVIsWrong) << "saved as they are, still marked";
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(u'\n').toStdString();
}

// "Recalculate before saving": the save runs the global recalculation itself
// and asks nothing when it mends the prices.
TEST_F(PricingCommands, RecalculateBeforeSavingRecalculates)
{
    const QString archive = Archive();
    estimatewindow::Poste& window = OpenWindow(archive);
    window.Options.FourthEnvirWord = qint16(window.Options.FourthEnvirWord | 64);
    newTaskOfFour(window);
    ASSERT_TRUE(window.GlobalPVIsWrong);
    EXPECT_TRUE(click("ID_Save")); // a question would be an unexpected box
    EXPECT_FALSE(window.GlobalPVIsWrong);
    EXPECT_FALSE(window.NeedToSave);
    EXPECT_NE(window.EstimateBook().sheet(1).text(TaskSheetRow(window, NewTaskKey), TotalSellingColumn), "#N/A");
}

// Quantity times the unit shown is the total shown, for the cost as for the selling price, on
// the task sheet and on the bordereau, on screen and in an .xlsx file: task 3.1 of the sample
// costs 38.2275 a unit from its minute, shown 38.23, twelve of them 458.76.
TEST_F(PricingCommands, QuantityTimesTheUnitShownIsTheTotalShown)
{
    estimatewindow::Poste& window = OpenWindow(Archive());
    EXPECT_TRUE(click("ID_SommePV"));
    window.MenuStrip("B");
    const QString xlsx = testsupport::Home() + "job.xlsx";
    window.F1Book1(0)->WriteEx(xlsx, int(sheet::FileFormat::Xlsx));
    sheet::Workbook exported;
    exported.read(xlsx);
    for (const sheet::Workbook* book : {&window.EstimateBook(), &exported}) {
        const sheet::Sheet& tasks = book->sheet(1);
        int checked = 0;
        for (int row = 4; !tasks.text(row, TaskKeyColumn).isEmpty(); ++row)
            for (const auto& [s, r] : {std::pair{1, row}, std::pair{2, int(tasks.number(row, 13))}})
                for (const auto& [unit, total] :
                     {std::pair{UnitCostColumn, TotalCostColumn}, std::pair{UnitSellingColumn, TotalSellingColumn}}) {
                    SCOPED_TRACE(QStringLiteral("%1 sheet %2 row %3 column %4")
                                     .arg(book == &exported ? "xlsx" : "screen")
                                     .arg(s)
                                     .arg(r)
                                     .arg(unit)
                                     .toStdString());
                    const sheet::Sheet& sheet = book->sheet(s);
                    const double shown = sheet.number(r, unit);
                    EXPECT_NEAR(shown * 100, std::round(shown * 100), 1e-6) << "a unit price at cents";
                    EXPECT_NEAR(sheet.number(r, QuantityColumn) * shown, sheet.number(r, total), 0.005);
                    ++checked;
                }
        EXPECT_EQ(checked, 32);
    }
    EXPECT_NEAR(TaskField(window, QStringLiteral("0103010000000000"), "WPRTotalPrice"), 458.76, 0.005);
}

// At a coefficient of 1 the job sells at its cost, to the cent, and no task shows a margin
// of "-0.00".
TEST_F(PricingCommands, AtCoefficientOneTheJobSellsAtItsCost)
{
    estimatewindow::Poste& window = OpenWindow(Archive());
    sheet::Sheet& summary =
        static_cast<environment::EnvironmentWindow&>(window).EnvironWorkbook().sheet(environment::SummarySheet);
    summary.setNumber(10, 3, 1);
    summary.setNumber(10, 8, 0);
    EXPECT_TRUE(click("ID_SommePV"));
    EXPECT_NEAR(TaskField(window, RootKey, "WPRForcedSellingTotalPrice"), TaskField(window, RootKey, "WPRTotalPrice"),
                0.005);
    window.MenuStrip("B");
    for (const int s : {1, 2}) {
        const sheet::Sheet& sheet = window.EstimateBook().sheet(s);
        for (int row = 3; row <= sheet.lastRow(); ++row)
            for (int col = QuantityColumn; col <= TotalSellingColumn; ++col)
                EXPECT_FALSE(sheet.text(row, col).startsWith(QLatin1Char('-'))) << s << " " << row << " " << col;
    }
}

} // namespace
} // namespace mainwindowtest
