// Prices on the shipped sample through the main window's tools: a price typed
// on a new task and its compensation, selling prices marked to be recalculated
// (after a new task or a reorganised tree), and the save that recalculates
// them first.
#include "EstimateFilesFixture.h"

#include "database/Globals.h"
#include "estimate/environment/SheetMap.h"
#include "estimate/tasks/PasteTree.h"
#include "estimate/tasks/TaskTree.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

#include <map>

#include <cmath>

namespace mainwindowtest {

using startup::Text;
using testsupport::Ui;

namespace {

const QString RootKey = QStringLiteral("0100000000000000");
const QString NewTaskKey = QStringLiteral("0103030000000000"); // made after 3.2
constexpr int QuantityColumn = 4, UnitCostColumn = 5, TotalCostColumn = 6, UnitSellingColumn = 8,
              TotalSellingColumn = 9, TaskKeyColumn = 10;
constexpr int PricesToRecalculateText = 9941, ForcedPricesCompensatedText = 9942, CompensationBelowCostText = 9948;
constexpr int CompensateOptionText = 1667;
const QStringList OtherLeaves = {QStringLiteral("0101010000000000"), QStringLiteral("0102010000000000"),
                                 QStringLiteral("0102020000000000"), QStringLiteral("0103010000000000"),
                                 QStringLiteral("0103020000000000")};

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
    // The user's drag, in the reorganise view, of the task at `from` to after the task at `to`.
    static void dragAfter(estimatewindow::Poste& window, int from, int to)
    {
        database::G().RunModal = [](QDialog& dialog) {
            static_cast<tasks::PasteTree&>(dialog).Button_Click(int(tasks::PastePlacement::AfterTask));
        };
        QTreeWidget& tree = *window.Catalog();
        const auto send = [&tree](QEvent::Type type, int position, Qt::MouseButtons buttons) {
            const QPointF point = tree.visualItemRect(tasks::FindTreeItem(tree, position)).center();
            QMouseEvent event(type, point, tree.viewport()->mapToGlobal(point), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(tree.viewport(), &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    // The status line once the main window's status timer has ticked for `seconds`.
    QString statusLineAfter(int seconds) const
    {
        for (int tick = 0; tick < seconds; ++tick)
            frame->Timer1_Timer();
        return statusLine();
    }
};

// The sample compensates forced prices, but a cost typed on a new task is a cost
// like the others: the cost totals of the chapter and the estimate count it as
// the sheet does, it sells at the estimate's margin, the other tasks keep their
// prices and there is nothing to compensate.
TEST_F(PricingCommands, ACostTypedOnANewTaskIsCountedInTheTotalsAndSoldAtTheEstimatesMargin)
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
    // The estimate sells the new task besides the others, the cents of its rounding apart.
    EXPECT_NEAR(TaskField(window, RootKey, "WPRForcedSellingTotalPrice"),
                sellingBefore + TaskField(window, NewTaskKey, "WPRForcedSellingTotalPrice"), 0.05);
    EXPECT_NEAR(TaskField(window, QStringLiteral("0103010000000000"), "WPRForcedSellingTotalPrice"), otherTaskBefore,
                0.05);
    EXPECT_NE(statusLine(), Text(ForcedPricesCompensatedText));
}

// A selling price typed on a new task whose excess the other tasks cannot give
// up without selling at or below cost: neither sum compensates it, and a box
// says why and names the option.
TEST_F(PricingCommands, ACompensationThatWouldSellOtherTasksBelowCostIsNotApplied)
{
    estimatewindow::Poste& window = OpenWindow(Archive());
    ASSERT_TRUE(window.Options.ForcedPriceHasToBeCompensated);
    std::map<QString, double> sellingBefore;
    for (const QString& key : OtherLeaves)
        sellingBefore[key] = TaskField(window, key, "WPRForcedSellingTotalPrice");
    const double estimateBefore = TaskField(window, RootKey, "WPRForcedSellingTotalPrice");

    const int row = newTaskOfFour(window);
    TypeInTaskSheet(window, row, UnitSellingColumn,
                    QStringLiteral("850") + startup::G().DecimalSeparator + QStringLiteral("00"));
    for (const char* sum : {"ID_SommePR", "ID_SommePV"}) {
        SCOPED_TRACE(sum);
        testsupport::Ui().expectBox(Text(CompensationBelowCostText));
        EXPECT_TRUE(click(sum));
        ASSERT_FALSE(testsupport::Ui().shownBoxes().isEmpty());
        EXPECT_TRUE(testsupport::Ui().shownBoxes().last().prompt.contains(Text(CompensateOptionText)));
        for (const QString& key : OtherLeaves)
            EXPECT_GE(TaskField(window, key, "WPRCoeff"), 0) << key.toStdString();
        EXPECT_NE(statusLine(), Text(ForcedPricesCompensatedText));
    }
    // The other tasks keep their margin; the new one sells 4 x 850,00, as typed.
    for (const QString& key : OtherLeaves) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_NEAR(TaskField(window, key, "WPRForcedSellingTotalPrice"), sellingBefore[key], 0.005);
        EXPECT_GT(TaskField(window, key, "WPRCoeff"), 0);
    }
    EXPECT_NEAR(TaskField(window, NewTaskKey, "WPRForcedSellingTotalPrice"), 3400, 0.005);
    EXPECT_NEAR(TaskField(window, RootKey, "WPRForcedSellingTotalPrice"), estimateBefore + 3400, 0.05);
}

// A compensation that is applied stays told in the status line after either
// sum, however long the user takes to look, until the next command.
TEST_F(PricingCommands, AnAppliedCompensationStaysToldAfterEitherSum)
{
    estimatewindow::Poste& window = OpenWindow(Archive());
    const QString leaf = QStringLiteral("0103020000000000");
    // A selling price below the task's: the other tasks sell more.
    TypeInTaskSheet(window, TaskSheetRow(window, leaf), UnitSellingColumn,
                    QStringLiteral("50") + startup::G().DecimalSeparator + QStringLiteral("00"));
    for (const char* sum : {"ID_SommePR", "ID_SommePV"}) {
        SCOPED_TRACE(sum);
        EXPECT_TRUE(click(sum));
        EXPECT_EQ(statusLineAfter(10), Text(ForcedPricesCompensatedText));
    }
    for (const QString& key : OtherLeaves)
        if (key != leaf) {
            EXPECT_GT(TaskField(window, key, "WPRCoeff"), 20) << key.toStdString();
        }
    EXPECT_TRUE(click("ID_Bordereau"));
    EXPECT_NE(statusLineAfter(4), Text(ForcedPricesCompensatedText));
}

// A task moved to another chapter in the reorganise view: the chapters' selling
// sub-totals on the bordereau are marked to be recalculated, as the status line
// says, and the global calculation gives each chapter the sum of its tasks.
TEST_F(PricingCommands, AReorganisedTreeMarksItsSellingSubTotalsUntilRecalculated)
{
    estimatewindow::Poste& window = OpenWindow(Archive());
    ASSERT_FALSE(window.GlobalPVIsWrong);
    ASSERT_TRUE(click("ID_Reorganiser"));
    dragAfter(window, 8, 2); // 3.2 after 1.1
    testsupport::Ui().expectBox(Text(6834), ui::vbYes);
    ASSERT_TRUE(click("ID_Bordereau"));
    ASSERT_TRUE(testsupport::Ui().pending().isEmpty());

    const QString chapters[] = {QStringLiteral("0101000000000000"), QStringLiteral("0103000000000000")};
    const sheet::Sheet& tasks = window.EstimateBook().sheet(1);
    const sheet::Sheet& bordereau = window.EstimateBook().sheet(2);
    const auto subTotalRow = [&](const QString& chapter) {
        return int(tasks.number(TaskSheetRow(window, chapter), 12));
    };
    // The sums of a chapter's tasks (on the task sheet's rows below it).
    const auto sumOfTasks = [&](const QString& chapter, int column) {
        double sum = 0;
        for (int row = TaskSheetRow(window, chapter) + 1; tasks.text(row, 10).startsWith(chapter.left(4)); ++row)
            sum += tasks.number(row, column);
        return sum;
    };
    EXPECT_TRUE(window.GlobalPVIsWrong);
    EXPECT_EQ(statusLine(), Text(PricesToRecalculateText));
    for (const QString& chapter : chapters) {
        SCOPED_TRACE(chapter.toStdString());
        EXPECT_NEAR(bordereau.number(subTotalRow(chapter), TotalCostColumn), sumOfTasks(chapter, TotalCostColumn),
                    0.005);
        EXPECT_EQ(bordereau.text(subTotalRow(chapter), TotalSellingColumn), "#N/A");
    }

    EXPECT_TRUE(click("ID_SommePV"));
    EXPECT_FALSE(window.GlobalPVIsWrong);
    for (const QString& chapter : chapters) {
        SCOPED_TRACE(chapter.toStdString());
        EXPECT_NEAR(bordereau.number(subTotalRow(chapter), TotalSellingColumn), sumOfTasks(chapter, TotalSellingColumn),
                    0.005);
        EXPECT_NEAR(TaskField(window, chapter, "WPRForcedSellingTotalPrice"), sumOfTasks(chapter, TotalSellingColumn),
                    0.005);
    }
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
        window.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(environment::SummarySheet);
    summary.setFormula(7, 3, QStringLiteral("H7")); // the job sold at its cost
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
