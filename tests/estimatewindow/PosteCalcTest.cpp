// The recalculation commands of the estimate window: the cost-price and the
// global recalculation over the minutes of a three-level estimate.
#include "PosteFixture.h"

#include "../estimate/calc/CalcFixture.h"
#include "estimate/bordereau/Columns.h"
#include "estimate/calc/MinuteRebind.h"
#include "estimate/calc/Recalcul.h"
#include "estimate/environment/GlobalCollection.h"
#include "estimate/environment/RefreshEnv.h"
#include "estimate/environment/SheetMap.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"
#include "startup/ViewState.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace estimatewindow::test {
namespace {

using namespace bordereau::columns;
using calc::test::AddHeader;
using calc::test::AddLine;
using startup::Text;
using tasks::test::TaskSpec;

const QString CalcChapter1 = QStringLiteral("0101000000000000");
const QString CalcLeaf11 = QStringLiteral("0101010000000000");
const QString CalcLeaf12 = QStringLiteral("0101020000000000");
const QString CalcChapter2 = QStringLiteral("0102000000000000");
const QString CalcChapter21 = QStringLiteral("0102010000000000");
const QString CalcLeaf211 = QStringLiteral("0102010100000000");

// Root; chapter 1 with leaves 1.1 and 1.2 (quantity 2); chapter 2 with 2.1 and its leaf 2.1.1.
const std::vector<TaskSpec> CalcThreeLevels = {
    {tasks::RootKey, 0, QStringLiteral("ALL")}, {CalcChapter1, 1, QStringLiteral("1")},
    {CalcLeaf11, 2, QStringLiteral("1.1")},     {CalcLeaf12, 3, QStringLiteral("1.2"), 2},
    {CalcChapter2, 4, QStringLiteral("2")},     {CalcChapter21, 5, QStringLiteral("2.1")},
    {CalcLeaf211, 6, QStringLiteral("2.1.1")},
};

// A window that runs the Recalcul window in the test's loop, pressing Stop on request.
class CalcPoste : public Poste {
public:
    CalcPoste()
    {
        Prices().RecalculDelay = 0;
        Prices().ModalRunner = [this](QDialog& dialog) { RunModal(dialog); };
    }
    void RunModal(QDialog& dialog)
    {
        ++Runs;
        calc::test::RunRecalcul(dialog, PressStop);
    }
    bool PressStop = false; // presses Stop during the run
    int Runs = 0;
};

class PosteCalcTest : public PosteFixture {
protected:
    Poste* makeWindow() override { return new CalcPoste; }
    CalcPoste& openWithMinutes()
    {
        const QString path = tasks::test::MakeEstimate(QStringLiteral("Minutes"), CalcThreeLevels);
        {
            dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
            for (const QString& key : {CalcLeaf11, CalcLeaf12, CalcLeaf211})
                AddHeader(db, key);
            // Labour and material in the own currency; subcontract and material in currency 2.
            AddLine(db, {CalcLeaf11, 1, 3, 10, 10, 0, 1, 0.5, 1, 0});
            AddLine(db, {CalcLeaf11, 2, 2, 100, 0, 2, 3, 0, 0, 0});
            AddLine(db, {CalcLeaf12, 1, 4, 0, 0, 0, 0, 2, 2, 0});
            AddLine(db, {CalcLeaf12, 2, 1.5, 12.34, 5, 2, 1, 0, 0, 0});
            AddLine(db, {CalcLeaf211, 1, 10, 3.5, 0, 0, 1, 0, 0, 0});
            db.Close();
        }
        auto& w = static_cast<CalcPoste&>(open(path));
        w.Options.PVMode = 0;
        setTables();
        startup::SetGlobalPVIsWrong(w, true);
        return w;
    }
    // Labour kind 1 at 40, kind 2 at 55; currency 2 at 1.1.
    void setTables()
    {
        const calc::CalcContext fixture = calc::test::MakeCalcContext(dao::Database());
        auto& e = startup::G().Estimates;
        const auto s = std::size_t(slot_);
        e.SupplyKindCoeffs[s] = fixture.Tables.SupplyKindCoeffs;
        e.TimeKindCoeffs[s] = fixture.Tables.TimeKindCoeffs;
        e.CurrencyRates[s] = fixture.Tables.CurrencyRates;
        e.HoursRateUnitsPerHour[s] = fixture.Tables.HoursRateUnitsPerHour;
        e.HoursRateBaseValues[s] = fixture.Tables.HoursRateBaseValues;
        e.HoursRateUnitNames[s] = fixture.Tables.HoursRateUnitNames;
        // Price mode 0: every kind coefficient 1.25 and a margin of 20 % on the selling price.
        e.SupplyKindCoeffs[s].fill(1.25);
        e.TimeKindCoeffs[s].fill(1.25);
        (*window_).Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(2).setNumber(10, 3, 1.25);
        (*window_).Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(2).setNumber(10, 8, 20);
        // The rates as the labour page of the environment states them.
        e.HoursRateValues[s] = fixture.Tables.HoursRateBaseValues;
        sheet::Sheet& labour =
            (*window_).Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(environment::LabourSheet);
        for (const int kind : {1, 2}) {
            const int row = environment::FirstNumberedRow + kind - 1;
            labour.setNumber(row, environment::RateValueCol, e.HoursRateValues[s][std::size_t(kind)]);
            labour.setNumber(row, environment::BaseRateCol, e.HoursRateValues[s][std::size_t(kind)]);
        }
    }
    double task(const QString& key, const char* field) { return calc::test::Task(window_->WPRObject, key, field); }
    double line(const QString& key, int n, const char* field)
    {
        return calc::test::Line(window_->WPRObject, key, n, field);
    }
    double shown(int position, int col)
    {
        window_->EstimateBook().recalc();
        return window_->EstimateBook().sheet(1).number(position + 3, col);
    }
};

TEST_F(PosteCalcTest, GlobalCalculationPricesEveryLineAndTaskToTheCent)
{
    CalcPoste& w = openWithMinutes();
    ASSERT_EQ(w.TheWhereAmIString, QStringLiteral("A"));
    EXPECT_TRUE(static_cast<startup::EstimateWindowBase&>(w).Offers(startup::WindowCommand::Recalculate));
    w.Prices().MnuCalcItem_Click(5);
    EXPECT_EQ(w.Runs, 1);

    // Lines: S = q p (1 - d) x currency rate, M = q t x hourly rate, PR = S + M;
    // PV = PR x 1.25, to the cent.
    const struct {
        const QString& key;
        int line;
        double pr, pv;
    } lines[] = {
        {CalcLeaf11, 1, 87, 108.75},      // 3 x 10 x 0.9 + 1.5 h x 40
        {CalcLeaf11, 2, 220, 275},        // 2 x 100 x 1.1
        {CalcLeaf12, 1, 440, 550},        // 8 h x 55
        {CalcLeaf12, 2, 19.34295, 24.18}, // 1.5 x 12.34 x 0.95 x 1.1
        {CalcLeaf211, 1, 35, 43.8},       // 10 x 3.5; unit PV 4.375 rounded to 4.38
        {CalcLeaf11, 0, 307, 383.75},     // the minute totals in the header lines
        {CalcLeaf12, 0, 459.34295, 574.18}, {CalcLeaf211, 0, 35, 43.8},
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(l.key.toStdString() + " line " + std::to_string(l.line));
        EXPECT_NEAR(line(l.key, l.line, "TotalCost"), l.pr, 1e-9);
        EXPECT_NEAR(line(l.key, l.line, "LineSellingPrice"), l.pv, 0.005);
    }

    // Tasks: the minute's cost per unit; PV = PR / (1 - 20 %) in price mode 0. The estimate sells
    // its cost 1 260,68 x 1,25 = 1 575,85: the largest task carries the cent its roundings add.
    const struct {
        const QString& key;
        int position;
        double cost, unitPrice, total;
    } tasks[] = {
        {CalcLeaf11, 2, 307, 383.74, 383.74},
        {CalcLeaf12, 3, 459.34, 574.18, 1148.36},
        {CalcLeaf211, 6, 35, 43.75, 43.75},
    };
    for (const auto& t : tasks) {
        SCOPED_TRACE(t.key.toStdString());
        EXPECT_NEAR(task(t.key, "WPRPRDataFromMinute"), t.cost, 0.005);
        EXPECT_NEAR(shown(t.position, ColH), t.unitPrice, 0.005);
        EXPECT_NEAR(shown(t.position, ColI), t.total, 0.005);
    }
    EXPECT_NEAR(shown(1, ColI), 383.74 + 1148.36, 0.005);
    EXPECT_NEAR(shown(4, ColI), 43.75, 0.005);
    EXPECT_NEAR(shown(0, ColI), 1575.85, 0.005);
    // Cost totals from the units shown: 307 + 2 x 459.34 + 35.
    EXPECT_NEAR(shown(3, ColF), 918.68, 0.005);
    EXPECT_NEAR(shown(0, ColF), 1260.68, 0.005);
    // The environment's cost price is the task sheet's: the minutes' own costs, 307 + 2 x 459.34295
    // + 35, and the roundings of the units, -0.00590.
    const sheet::Sheet& summary =
        w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(environment::SummarySheet);
    EXPECT_NEAR(summary.number(7, 8), 1260.68, 1e-9);
    EXPECT_NEAR(summary.number(environment::RoundingsRow, environment::RoundingsCol), -0.0059, 1e-9);
    EXPECT_FALSE(w.GlobalPVIsWrong);
    EXPECT_FALSE(w.PriceState.FromCalculGlobal);
    EXPECT_FALSE(w.PriceState.MasterDoNotCalcTree);

    // A second run changes nothing.
    const QStringList before = calc::test::Dump(w.WPRObject);
    w.Prices().MnuCalcItem_Click(5);
    EXPECT_TRUE(calc::test::Dump(w.WPRObject) == before);
    w.resize(1200, 400);
}

// A user column computed by a formula holds its result in the lines after the
// global calculation, where the statistics and the summary pages read it.
TEST_F(PosteCalcTest, TheGlobalCalculationStoresTheUserFormulaColumnsInTheLines)
{
    CalcPoste& w = openWithMinutes();
    auto& defs = startup::G().Estimates.ViewColumnDefs[std::size_t(w.QuotationID)];
    defs[36].PositionOfField = 41;
    defs[36].Width = 1200;
    calc::RebindMinuteSheet(w.MinuteView());
    const int quantity = w.Minute.Map.GetTheColFromField(minute::SlotQuantity);
    ASSERT_GT(quantity, 3);
    ASSERT_GT(w.Minute.Map.GetTheColFromField(36), 3);
    defs[36].ColumnFormula = startup::ColumnNumberToLetters(quantity) + QStringLiteral("2*2");
    calc::RebindMinuteSheet(w.MinuteView());
    ASSERT_TRUE(w.Minute.Map.TheMinuteHandlesFormulas);
    w.Prices().MnuCalcItem_Click(5);
    EXPECT_EQ(line(CalcLeaf11, 1, "FreeUSERNumField01"), 6);
    EXPECT_EQ(line(CalcLeaf11, 2, "FreeUSERNumField01"), 4);
    EXPECT_EQ(line(CalcLeaf211, 1, "FreeUSERNumField01"), 20);
}

TEST_F(PosteCalcTest, TheCollectionShowsTheTaskItWalksInItsOwnWindowThenClosesIt)
{
    CalcPoste& w = openWithMinutes();
    // Looks at the top-level windows whenever the collection lets events run.
    QStringList shownTasks;
    QString caption, label;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* progress = dynamic_cast<environment::RefreshEnv*>(top); progress && progress->isVisible()) {
                caption = progress->windowTitle();
                label = progress->Label1->text();
                if (!progress->Label2->text().isEmpty() && !shownTasks.contains(progress->Label2->text()))
                    shownTasks << progress->Label2->text();
            }
    });
    watcher.start(0);
    w.Prices().MnuCalcItem_Click(5);
    watcher.stop();
    EXPECT_EQ(caption, Text(5635));
    EXPECT_EQ(label.replace(QChar::Nbsp, QLatin1Char(' ')), Text(4679)); // its colon kept with its last word
    // The leaf tasks in screen order, by their path; events run at the first one,
    // then at most every 50 ms.
    const calc::CalcContext context = w.Prices().RunContext();
    QStringList leaves;
    for (const QString& key : {CalcLeaf11, CalcLeaf12, CalcLeaf211})
        leaves << environment::ShortTaskPath(context.TaskPath(key));
    ASSERT_FALSE(shownTasks.isEmpty());
    EXPECT_EQ(shownTasks, leaves.mid(0, shownTasks.size()));
    QApplication::processEvents();
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<environment::RefreshEnv*>(top), nullptr) << "the window is closed";
}

TEST_F(PosteCalcTest, StopInTheProgressWindowLeavesThePricesWrong)
{
    CalcPoste& w = openWithMinutes();
    w.PressStop = true;
    w.Prices().MnuCalcItem_Click(5);
    EXPECT_EQ(w.Runs, 1);
    EXPECT_TRUE(w.GlobalPVIsWrong);
    EXPECT_FALSE(w.PriceState.FromCalculGlobal);
    EXPECT_FALSE(w.PriceState.MasterDoNotCalcTree);
    EXPECT_EQ(shown(0, ColI), 0);
}

TEST_F(PosteCalcTest, CostCalculationCostsTheMinutesAndPricesTheTree)
{
    CalcPoste& w = openWithMinutes();
    w.Prices().MnuCalcItem_Click(4);
    EXPECT_NEAR(task(CalcLeaf11, "WPRPRDataFromMinute"), 307, 0.005);
    EXPECT_NEAR(task(CalcLeaf12, "WPRPRDataFromMinute"), 459.34, 0.005);
    EXPECT_FALSE(w.PriceState.FromCalculPR);
    // Outside the task and bordereau views the recalculations are not offered.
    w.TheWhereAmIString = QStringLiteral("M");
    EXPECT_FALSE(static_cast<startup::EstimateWindowBase&>(w).Offers(startup::WindowCommand::Recalculate));
}

// After the coefficients changed, No to the offer leaves the minute lines as they
// were; Yes recalculates every minute with its selling prices, the task records untouched.
TEST_F(PosteCalcTest, NewCoefficientsRepriceTheMinuteLinesOnYes)
{
    CalcPoste& w = openWithMinutes();
    w.Prices().MnuCalcItem_Click(5);
    ASSERT_NEAR(line(CalcLeaf11, 2, "LineSellingPrice"), 275, 1e-9);
    const double cost = task(CalcLeaf11, "WPRPRDataFromMinute");
    // The selling prices of the lines are shown in the minute view; the user is asked.
    startup::G().Estimates.ViewColumnDefs[std::size_t(slot_)][28].Width = 1000;
    w.Options.WriteThePVs = 0;
    w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(2).setNumber(10, 3, 1.5);
    const struct {
        int answer;
        double pvLine2;
        int runs;
    } cases[] = {{ui::vbNo, 275, 1}, {ui::vbYes, 330, 2}}; // 220 x 1.5 on Yes
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        testsupport::Ui().expectBox(startup::Text(6800), c.answer);
        w.Prices().WriteCoeffInTree();
        EXPECT_EQ(w.Runs, c.runs);
        EXPECT_NEAR(line(CalcLeaf11, 2, "LineSellingPrice"), c.pvLine2, 1e-9);
        EXPECT_EQ(task(CalcLeaf11, "WPRPRDataFromMinute"), cost);
        EXPECT_TRUE(startup::G().DialogParam4.isEmpty());
        EXPECT_TRUE(startup::G().DialogParam5.isEmpty());
        EXPECT_TRUE(w.isEnabled());
    }
}

} // namespace
} // namespace estimatewindow::test
