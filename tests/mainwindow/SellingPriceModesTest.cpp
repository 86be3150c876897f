// A job priced through the input of each price mode, as a user prices it in the
// environment view, then Somme PR and Somme PV: the global calculation agrees with
// the environment, and view E, the task sheet and the bordereau show the same totals.
#include "EstimateFilesFixture.h"

#include "estimate/bordereau/Columns.h"
#include "estimate/environment/SheetMap.h"
#include "mainwindow/CommandDispatcher.h"
#include "mainwindow/SampleEstimates.h"

#include <QLocale>
#include <QTest>

#include <cmath>

namespace mainwindowtest {
namespace {

using namespace bordereau::columns;
using mainwindow::ShippedEstimate;

constexpr int SellingPriceRow = 7, CoefficientRow = 10, MarginCol = 8;

class SellingPriceModesTest : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        startup::SetSystemSeparators(startup::FormatSamples(QLocale()));
        PrepareTempFolderAndSettings();
        PrepareTools();
        toolbar::Tool& mode = *frame->SSToolBarsMDITR->tool("ID_Mode");
        mode.setEnabled(true);
        mode.setVisible(true);
        if (mode.itemCount() == 0)
            for (int text : {2433, 2429, 1613})
                mode.addItem(startup::Text(text));
    }
    void TearDown() override
    {
        EstimateFilesTest::TearDown();
        QLocale::setDefault(QLocale::system());
    }
    // The price mode chosen in the toolbar's box, as the user chooses it.
    void ChooseMode(estimatewindow::Poste& w, int mode)
    {
        if (w.Options.PVMode == mode)
            return;
        ASSERT_TRUE(frame->SSToolBarsMDITR->chooseComboEntry("ID_Mode", mode));
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.Options.PVMode == mode; }, 2000));
    }
    // The text the cell box of view E shows for a cell of the summary page.
    static QString CellBoxOf(estimatewindow::Poste& w, int row, int col)
    {
        ClickEnvironmentPage(w, environment::SummarySheet);
        w.F1Book1(1)->setRow(row);
        w.F1Book1(1)->setCol(col);
        w.EnvironmentView().EnvironF1Book1_SelChange();
        return w.EnvironmentView().EnvironCellBox()->isHidden() ? QString()
                                                                : w.EnvironmentView().EnvironCellBox()->text();
    }
    void Calculate(const char* tool) { mainwindow::DispatchToolClick(*frame, {tool, {}, {}}); }
};

double Cents(double value)
{
    return std::round(value * 100) / 100;
}

// Each mode's own input: the job's selling price in C7 (one coefficient, dispatch), a
// coefficient typed on every kind that costs something (per kind). Typed selling prices
// below and above the cost price alike; with or without a cost typed on a task that has a
// minute, which sells at the job's coefficient in one coefficient, and whose minute sells at
// the kinds' coefficients and the rest of the typed cost at cost otherwise.
TEST_F(SellingPriceModesTest, EachModesInputPricesTheJobAndEveryViewShowsTheSameTotals)
{
    const struct {
        int mode;
        ShippedEstimate estimate;
        const char* typed;
        const char* typedCost; // typed on the first task that has a minute; none when null
    } cases[] = {
        {environment::OneCoefficient, ShippedEstimate::Model, "950", nullptr},
        {environment::OneCoefficient, ShippedEstimate::Sample, "2262,50", nullptr},
        {environment::Dispatch, ShippedEstimate::Model, "950", nullptr},
        {environment::Dispatch, ShippedEstimate::Sample, "1400,4", nullptr},
        {environment::CoefficientPerKind, ShippedEstimate::Model, "1,5", nullptr},
        {environment::CoefficientPerKind, ShippedEstimate::Sample, "1,25", nullptr},
        {environment::OneCoefficient, ShippedEstimate::Sample, "2262,50", "171,13"},
        {environment::Dispatch, ShippedEstimate::Model, "950", "48,07"},
        {environment::Dispatch, ShippedEstimate::Sample, "1400,4", "171,13"},
        {environment::CoefficientPerKind, ShippedEstimate::Model, "1,5", "48,07"},
        {environment::CoefficientPerKind, ShippedEstimate::Sample, "1,37", "171,13"},
    };
    int number = 0;
    for (const auto& c : cases) {
        const QString name = QStringLiteral("Job%1").arg(++number);
        SCOPED_TRACE(name.toStdString());
        const QString path = testsupport::Home() + "jobs/" + name + ".dvz";
        ASSERT_TRUE(mainwindow::WriteShippedEstimate(c.estimate, path));
        estimatewindow::Poste& w = OpenWindowIn(path, "E");
        ChooseMode(w, c.mode);
        Calculate("ID_SommePV"); // view E shows the job's cost
        sheet::Workbook& book = EnvironmentBook(w);
        const sheet::Sheet& summary = book.sheet(environment::SummarySheet);
        const double cost = summary.number(SellingPriceRow, 8);
        ASSERT_GT(cost, 0);
        const sheet::Sheet& tasks = w.EstimateBook().sheet(1);
        QString typedKey;
        double typedCost = 0;
        if (c.typedCost) {
            w.MenuStrip("A");
            int row = 4;
            while (row <= tasks.lastRow() && (TaskField(w, tasks.text(row, ColJ), "WPRIsAMinute") == 0 ||
                                              TaskField(w, tasks.text(row, ColJ), "WPRPRDataFromMinute") <= 0))
                ++row;
            ASSERT_LE(row, tasks.lastRow());
            typedKey = tasks.text(row, ColJ);
            TypeInTaskSheet(w, row, ColE, QString::fromLatin1(c.typedCost));
            typedCost = QLocale().toDouble(QString::fromLatin1(c.typedCost));
            ASSERT_EQ(TaskField(w, typedKey, "WPRForcedPricePerUnit"), typedCost);
            w.MenuStrip("E");
        }
        const double typed = QLocale().toDouble(QString::fromLatin1(c.typed).remove(' '));
        if (c.mode == environment::CoefficientPerKind) {
            for (int page : {environment::LabourSheet, environment::SupplySheet})
                for (int r = environment::FirstKindRow; r <= environment::LastKindRow; ++r)
                    if (book.sheet(page).number(r, 3) != 0)
                        TypeInEnvironment(w, page, r, page == environment::LabourSheet ? 9 : 7,
                                          QString::fromLatin1(c.typed));
        } else {
            TypeInEnvironment(w, environment::SummarySheet, SellingPriceRow, 3, QString::fromLatin1(c.typed));
        }
        Calculate("ID_SommePR");
        Calculate("ID_SommePV");
        EXPECT_FALSE(w.GlobalPVIsWrong);

        // View E: the cost typed beyond the task's own cost, the selling price, the coefficient and the
        // margin on the selling price it gives. Per kind, the kinds sell at their coefficient; the costs
        // typed on tasks, at cost.
        const double typedCosts = summary.number(environment::TypedCostsRow, 8);
        if (c.typedCost) {
            const double own = TaskField(w, typedKey, "WPRPRDataFromMinute");
            EXPECT_NEAR(typedCosts, TaskField(w, typedKey, "WPRInternalQuantity") * (typedCost - own), 1e-6);
        } else {
            EXPECT_EQ(typedCosts, 0);
        }
        const double kinds =
            summary.number(SellingPriceRow, 8) - summary.number(environment::RoundingsRow, 3) - typedCosts;
        const double price = c.mode == environment::CoefficientPerKind ? typed * kinds + typedCosts : typed;
        const double coefficient = price / summary.number(SellingPriceRow, 8);
        const double kindCoefficient =
            c.mode == environment::OneCoefficient ? coefficient : (price - typedCosts) / kinds;
        EXPECT_NEAR(summary.number(SellingPriceRow, 3), price, 1e-6);
        EXPECT_NEAR(summary.number(CoefficientRow, 3), coefficient, 1e-9);
        EXPECT_NEAR(summary.number(CoefficientRow, MarginCol), (1 - 1 / coefficient) * 100, 1e-7);
        EXPECT_EQ(CellBoxOf(w, CoefficientRow, 3),
                  startup::Text(c.mode == environment::CoefficientPerKind ? 6338 : 6337));

        // The task sheet: every leaf sells its unit cost times the coefficient, in cents, times its
        // quantity, but one that carries the estimate's rounding; a typed cost in dispatch and per
        // kind sells its minute at the kinds' coefficient and the rest at cost. The job's total is
        // theirs and the price of view E to the cent.
        w.EstimateBook().recalc();
        double leaves = 0;
        int carrying = 0;
        for (int row = 4; row <= tasks.lastRow() && !tasks.text(row, ColJ).isEmpty(); ++row) {
            if (tasks.text(row, ColE).isEmpty() || TaskField(w, tasks.text(row, ColJ), "WPRIsAMinute") == 0)
                continue;
            SCOPED_TRACE(tasks.text(row, ColB).toStdString());
            const double quantity = tasks.number(row, ColD);
            const double unitCost = tasks.number(row, ColE);
            double selling = unitCost * kindCoefficient;
            if (tasks.text(row, ColJ) == typedKey && c.mode != environment::OneCoefficient) {
                const double own = TaskField(w, typedKey, "WPRPRDataFromMinute");
                selling = own * kindCoefficient + unitCost - own;
            }
            // The unit cost shown is at the cents; the selling unit comes from the exact one.
            carrying += std::fabs(tasks.number(row, ColH) - Cents(selling)) > 0.005 * kindCoefficient + 0.005 + 1e-6;
            EXPECT_NEAR(tasks.number(row, ColI), quantity * tasks.number(row, ColH), 1e-6);
            leaves += tasks.number(row, ColI);
        }
        EXPECT_LE(carrying, 1);
        const double total = tasks.number(3, ColI);
        EXPECT_NEAR(total, leaves, 1e-6);
        EXPECT_EQ(tasks.text(3, ColI), QLocale().toString(price, 'f', 2));
        // View E's cost price is the task sheet's, with its cents.
        EXPECT_NEAR(summary.number(SellingPriceRow, 8), tasks.number(3, ColF), 1e-6);
        EXPECT_EQ(summary.text(SellingPriceRow, 8), tasks.text(3, ColF));
        EXPECT_EQ(summary.text(SellingPriceRow, 3), tasks.text(3, ColI));

        // The bordereau's grand total sells for the task sheet's total.
        // Pictures of view E and of the bordereau for a look by eye, where ZERADERU_SHOTS names a folder.
        const QString shots = qEnvironmentVariable("ZERADERU_SHOTS");
        if (!shots.isEmpty())
            w.grab().save(QStringLiteral("%1/%2-E.png").arg(shots, name));
        w.MenuStrip("B");
        const sheet::Sheet& bordereau = w.EstimateBook().sheet(2);
        // With the VAT shown (the model), the total before tax is followed by the VAT at 20 % and
        // the total with tax.
        int grandTotal = 0;
        bool vatShown = false;
        for (int row = 3; row < 200 && !grandTotal; ++row)
            if (const QString label = bordereau.text(row, ColB);
                label.startsWith(startup::Text(4796)) || label.startsWith(startup::Text(4801))) {
                grandTotal = row;
                vatShown = label.startsWith(startup::Text(4801));
            }
        ASSERT_GT(grandTotal, 0);
        EXPECT_EQ(vatShown, c.estimate == ShippedEstimate::Model);
        EXPECT_EQ(bordereau.number(grandTotal, ColI), total);
        EXPECT_EQ(bordereau.text(grandTotal, ColI), tasks.text(3, ColI));
        if (vatShown) {
            EXPECT_NEAR(bordereau.number(grandTotal + 1, ColI), Cents(total * 0.2), 1e-6);
            EXPECT_NEAR(bordereau.number(grandTotal + 2, ColI), total + Cents(total * 0.2), 1e-6);
        }
        if (!shots.isEmpty()) {
            w.F1Book1(0)->resize(1400, w.F1Book1(0)->height()); // wide enough for the selling prices
            w.F1Book1(0)->grab().save(QStringLiteral("%1/%2-B.png").arg(shots, name));
        }
        w.Quitting = true;
        estimatefile::ReleaseUserFile(w.QuotationID);
        startup::ReleaseEstimateSlot(w.QuotationID);
    }
}

// A cost typed on a task of the task sheet, then the job's price typed in view E: after Somme
// PR and Somme PV the cost price of view E is the task sheet's, typed cost included, and the
// job sells for the typed price to the cent in view E, the task sheet and the bordereau.
TEST_F(SellingPriceModesTest, ACostTypedOnATaskIsInViewEsCostAndTheTypedPriceIsTheBillsTotal)
{
    int number = 0;
    for (int mode : {environment::OneCoefficient, environment::Dispatch}) {
        const QString name = QStringLiteral("Typed%1").arg(++number);
        SCOPED_TRACE(name.toStdString());
        const QString path = testsupport::Home() + "jobs/" + name + ".dvz";
        ASSERT_TRUE(mainwindow::WriteShippedEstimate(ShippedEstimate::Model, path));
        estimatewindow::Poste& w = OpenWindowIn(path, "E");
        ChooseMode(w, mode);
        Calculate("ID_SommePV");

        // A new task after the first leaf, its cost typed: 85.
        w.MenuStrip("A");
        const sheet::Sheet& tasks = w.EstimateBook().sheet(1);
        const int row = AddTaskAfterFirstMinute(w);
        ASSERT_GT(row, 0);
        const QString key = tasks.text(row, ColJ);
        TypeInTaskSheet(w, row, ColE, QStringLiteral("85"));
        ASSERT_EQ(TaskField(w, key, "WPRForcedPricePerUnit"), 85);

        w.MenuStrip("E");
        TypeInEnvironment(w, environment::SummarySheet, SellingPriceRow, 3, QStringLiteral("950"));
        Calculate("ID_SommePR");
        Calculate("ID_SommePV");
        EXPECT_FALSE(w.GlobalPVIsWrong);

        const sheet::Sheet& summary = EnvironmentBook(w).sheet(environment::SummarySheet);
        w.EstimateBook().recalc();
        EXPECT_NEAR(summary.number(environment::TypedCostsRow, 8), 85, 1e-6);
        EXPECT_NEAR(summary.number(SellingPriceRow, 8), tasks.number(3, ColF), 1e-6);
        EXPECT_EQ(summary.text(SellingPriceRow, 8), tasks.text(3, ColF));
        EXPECT_EQ(summary.number(SellingPriceRow, 3), 950);
        EXPECT_EQ(tasks.text(3, ColI), QLocale().toString(950.0, 'f', 2));
        // One coefficient: the new task sells at the job's coefficient; dispatch: the kinds carry
        // the margin and the task without kinds sells at cost.
        EXPECT_NEAR(TaskField(w, key, "WPRForcedSellingTotalPrice"),
                    mode == environment::OneCoefficient ? 85 * 950 / summary.number(SellingPriceRow, 8) : 85, 0.01);

        w.MenuStrip("B");
        const sheet::Sheet& bordereau = w.EstimateBook().sheet(2);
        int grandTotal = 3;
        while (!bordereau.text(grandTotal, ColB).startsWith(startup::Text(4801)))
            ASSERT_LT(++grandTotal, 200);
        EXPECT_EQ(bordereau.text(grandTotal, ColI), tasks.text(3, ColI));
        w.Quitting = true;
        estimatefile::ReleaseUserFile(w.QuotationID);
        startup::ReleaseEstimateSlot(w.QuotationID);
    }
}

} // namespace
} // namespace mainwindowtest
