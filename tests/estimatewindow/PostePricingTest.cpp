// The prices of the estimate window: the Calculate command, the deferred
// recalculation after a typed quantity, the price details box and the
// unit/total drag cursor.
#include "PosteFixture.h"

#include "estimate/bordereau/Columns.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Twips.h"
#include "startup/ViewState.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace estimatewindow::test {
namespace {

using namespace bordereau::columns;
using tasks::test::TaskSpec;

const QString Leaf11 = QStringLiteral("0101010000000000");

// Root; task 1 with 1.1 (3 x 100) and 1.2 (50); task 2 (2 x 40).
const std::vector<TaskSpec> PricedTree = {
    {tasks::RootKey, 0, QStringLiteral("ALL")},
    {QStringLiteral("0101000000000000"), 1, QStringLiteral("1")},
    {Leaf11, 2, QStringLiteral("1.1"), 3, 100},
    {QStringLiteral("0101020000000000"), 3, QStringLiteral("1.2"), 1, 50},
    {QStringLiteral("0102000000000000"), 4, QStringLiteral("2"), 2, 40},
};

class PostePricingTest : public PosteFixture {
protected:
    Poste& openPriced()
    {
        Poste& w = open(PricedTree);
        w.Options.PVMode = 0;
        w.PriceState.CoeffMajor = 20;
        startup::SetGlobalPVIsWrong(w, false);
        return w;
    }
    // The priced tree with leaf 1.1 forced by `forcedFields` (an SQL SET list),
    // opened and priced in mode 0 with the main coefficient 20.
    Poste& openForced(const QString& name, const QString& forcedFields)
    {
        const QString path = tasks::test::MakeEstimate(name, PricedTree);
        {
            dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
            db.Execute(QStringLiteral("UPDATE WordProc SET WPRPricePerUnit = WPRPRDataFromMinute"));
            db.Execute(
                QStringLiteral("UPDATE WordProc SET WPRForcedMode = -1, %1 WHERE WPRIndex = ?").arg(forcedFields),
                {Leaf11});
            db.Close();
        }
        Poste& w = open(path);
        w.Options.PVMode = 0;
        w.PriceState.CoeffMajor = 20;
        startup::SetGlobalPVIsWrong(w, false);
        return w;
    }
    sheet::Sheet& taskSheet() { return window_->EstimateBook().sheet(1); }
    double shown(int position, int col)
    {
        window_->EstimateBook().recalc();
        return taskSheet().number(position + 3, col);
    }
    // Presses (or releases) the mouse over a cell of the task sheet.
    void mouse(bool press, int row, int col)
    {
        sheet::SheetView* view = window_->F1Book1(0);
        int x = 0, y = 0, width = 0, height = 0;
        view->RangeToTwips(row, col, row, col, x, y, width, height);
        const QPoint at = view->viewport()->mapFrom(
            view, QPoint(ui::TwipsToPixelsX(x + width / 2), ui::TwipsToPixelsY(y + height / 2)));
        if (press)
            QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    }
};

TEST_F(PostePricingTest, CalculateShowsThePricesOfEveryRowAndTheGrandTotal)
{
    Poste& w = openPriced();
    w.Prices().MnuCalcItem_Click(3);
    EXPECT_NEAR(shown(2, ColH), 125, 0.005);
    EXPECT_NEAR(shown(2, ColI), 375, 0.005);
    EXPECT_NEAR(shown(1, ColI), 437.5, 0.005);
    EXPECT_NEAR(shown(4, ColI), 100, 0.005);
    EXPECT_NEAR(shown(0, ColI), 537.5, 0.005);
    EXPECT_FALSE(w.PriceState.MasterDoNotCalcTree);
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_TRUE(static_cast<startup::EstimateWindowBase&>(w).Offers(startup::WindowCommand::Calculate));
    // A change that makes the selling prices wrong shows #N/A until the next global recalculation.
    startup::SetGlobalPVIsWrong(w, true);
    w.EstimateBook().recalc();
    EXPECT_EQ(taskSheet().text(2 + 3, ColH), QStringLiteral("#N/A"));
    EXPECT_EQ(taskSheet().text(0 + 3, ColI), QStringLiteral("#N/A"));
}

TEST_F(PostePricingTest, ForcedCellsAreRedAndTheScreenshotShowsThePricedSheet)
{
    Poste& w =
        openForced(QStringLiteral("Forced"), QStringLiteral("WPRForcedCoeff = 50, WPRForcedPricePerUnit = NULL"));
    w.Options.ForcedPriceHasToBeCompensated = false;
    w.Prices().MnuCalcItem_Click(3);
    EXPECT_NEAR(shown(2, ColH), 200, 0.005);
    EXPECT_NEAR(shown(0, ColI), 762.5, 0.005);
    EXPECT_NEAR(shown(2, ColI), 600, 0.005);
    EXPECT_EQ(taskSheet().format(2 + 3, ColG).font.color, sheet::Color(0x0000FF));
    EXPECT_EQ(taskSheet().format(2 + 3, ColG).fill.foreground, sheet::Color(w.Options.ForcedCellsColor));
    w.resize(1200, 400);
}

TEST_F(PostePricingTest, ATypedQuantityRepricesAQuarterOfASecondLater)
{
    Poste& w = openPriced();
    w.Prices().MnuCalcItem_Click(3);
    tool("ID_Mode").setText(startup::Text(1613));
    sheet::SheetView* view = w.F1Book1(0);
    view->setRow(2 + 3);
    view->setCol(ColD);
    ASSERT_TRUE(view->beginEdit(true));
    view->cellEditor()->setText(QStringLiteral("4"));
    ASSERT_TRUE(view->finishEdit());
    EXPECT_TRUE(w.Prices().Timer15.isActive());
    EXPECT_EQ(w.Prices().Timer15.interval(), 250);
    EXPECT_NEAR(shown(2, ColI), 375, 0.005); // not yet
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Prices().Timer15.isActive(); }));
    EXPECT_NEAR(shown(2, ColI), 500, 0.005);
    EXPECT_NEAR(shown(0, ColI), 662.5, 0.005);
    EXPECT_DOUBLE_EQ(taskSheet().number(2 + 3, ColD), 4);
}

TEST_F(PostePricingTest, QuantityOutsideTheRepricingModeOnlyMarksThePricesWrong)
{
    Poste& w = openPriced();
    tool("ID_Mode").setText(startup::Text(2433));
    sheet::SheetView* view = w.F1Book1(0);
    view->setRow(2 + 3);
    view->setCol(ColD);
    ASSERT_TRUE(view->beginEdit(true));
    view->cellEditor()->setText(QStringLiteral("4"));
    ASSERT_TRUE(view->finishEdit());
    EXPECT_FALSE(w.Prices().Timer15.isActive());
    EXPECT_TRUE(w.GlobalPVIsWrong);
}

TEST_F(PostePricingTest, TheTimerOfATreeOfTwoNodesMarksThePricesWrong)
{
    Poste& w = open({{tasks::RootKey, 0, QStringLiteral("ALL")},
                     {Leaf11.left(4) + QString(12, QLatin1Char('0')), 1, QStringLiteral("1"), 1, 10}});
    startup::SetGlobalPVIsWrong(w, false);
    w.Prices().Timer15.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Prices().Timer15.isActive(); }));
    EXPECT_TRUE(w.GlobalPVIsWrong);
}

TEST_F(PostePricingTest, DetailsBoxShowsTheUnforcedCostOfAForcedPrice)
{
    Poste& w =
        openForced(QStringLiteral("Details"), QStringLiteral("WPRForcedPricePerUnit = 80, WPRForcedCoeff = NULL"));
    w.Prices().MnuCalcItem_Click(3);
    // The user moves onto the forced unit cost.
    sheet::SheetView* view = w.F1Book1(0);
    view->setSelection(QStringLiteral("E5"));
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_TRUE(w.Prices().Timer3.isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.Prices().Text2()->isVisible(); }));
    EXPECT_TRUE(w.Prices().Text2()->text().startsWith(startup::Text(5513)));
    const QString separator =
        startup::G().DecimalSeparator.isEmpty() ? QStringLiteral(".") : startup::G().DecimalSeparator;
    EXPECT_TRUE(w.Prices().Text2()->text().endsWith(QStringLiteral("100") + separator + QStringLiteral("00")))
        << qPrintable(w.Prices().Text2()->text());
    EXPECT_TRUE(w.Prices().Timer4.isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Prices().Text2()->isVisible(); }, 3000));
    // A task that is not forced shows no box.
    view->setRow(3 + 3);
    w.Prices().Timer3.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Prices().Timer3.isActive(); }));
    EXPECT_FALSE(w.Prices().Text2()->isVisible());
    // With the selling prices wrong, the coefficient shows #N/A.
    startup::SetGlobalPVIsWrong(w, true);
    view->setRow(2 + 3);
    view->setCol(ColG);
    w.Prices().Timer3.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.Prices().Text2()->isVisible(); }));
    EXPECT_TRUE(w.Prices().Text2()->text().endsWith(QStringLiteral("#N/A")));
}

// A closed window lingers until it is deleted: the box falling due then reads no closed record.
TEST_F(PostePricingTest, AClosedWindowShowsNoDetailsBox)
{
    Poste& w =
        openForced(QStringLiteral("Closed"), QStringLiteral("WPRForcedPricePerUnit = 80, WPRForcedCoeff = NULL"));
    w.Prices().MnuCalcItem_Click(3);
    w.F1Book1(0)->setSelection(QStringLiteral("E5"));
    w.Prices().Timer3.setInterval(0);
    w.Prices().Timer3.start();
    w.Quitting = true;
    w.close();
    EXPECT_FALSE(w.Prices().Timer3.isActive());
    QTest::qWait(20);
    EXPECT_FALSE(w.Prices().Text2()->isVisible());
}

TEST_F(PostePricingTest, HoldingTheMouseOnAUnitPriceShowsTheDragCursor)
{
    Poste& w = openPriced();
    w.Prices().MnuCalcItem_Click(3);
    tool("ID_Total_Unite").setEnabled(true);
    // A quick click is an ordinary click.
    mouse(true, 2 + 3, ColE);
    EXPECT_TRUE(w.Prices().Timer2.isActive());
    mouse(false, 2 + 3, ColE);
    EXPECT_FALSE(w.Prices().Timer2.isActive());
    EXPECT_FALSE(w.MovingFromTotal);
    // Held for half a second, the drag cursor comes until the release.
    mouse(true, 2 + 3, ColE);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.MovingFromTotal; }));
    EXPECT_EQ(w.F1Book1(0)->MousePointer(), sheet::SheetView::CustomPointer);
    mouse(false, 2 + 3, ColF);
    EXPECT_FALSE(w.MovingFromTotal);
    EXPECT_NE(w.F1Book1(0)->MousePointer(), sheet::SheetView::CustomPointer);
    // Released over the total price, the task is priced by its total; dragged back, by its unit price.
    const auto byTotal = [&] {
        dao::Recordset r =
            w.WPRObject.OpenRecordset(QStringLiteral("SELECT WPRByTotal FROM WordProc WHERE WPRIndex = ?"), {Leaf11});
        return r(QStringLiteral("WPRByTotal")).Value().toBool();
    };
    EXPECT_TRUE(byTotal());
    mouse(true, 2 + 3, ColF);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.MovingFromTotal; }));
    mouse(false, 2 + 3, ColE);
    EXPECT_FALSE(byTotal());
    // A quick click on the total changes nothing.
    mouse(true, 2 + 3, ColF);
    mouse(false, 2 + 3, ColF);
    EXPECT_FALSE(byTotal());
}

// Entering view E takes a snapshot of the coefficients; leaving it with one changed
// marks the selling prices wrong, with nothing changed leaves them right.
TEST_F(PostePricingTest, LeavingTheEnvironmentAfterACoefficientChangeMarksThePricesWrong)
{
    Poste& w = openPriced();
    w.Options.PVMode = 0;
    sheet::Sheet& coefficients = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(2);
    const auto type = [&](int row, double value) {
        return [&coefficients, row, value] { coefficients.setNumber(row, 3, value); };
    };
    const struct {
        const char* name;
        std::function<void()> change;
        bool wrong;
    } cases[] = {
        {"nothing", [] {}, false},
        {"main coefficient", type(10, 1.4), true},
        {"main value", type(7, 99), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startup::SetGlobalPVIsWrong(w, false);
        w.MenuStrip(QStringLiteral("E"));
        ASSERT_EQ(w.TheWhereAmIString, QStringLiteral("E"));
        c.change();
        w.MenuStrip(QStringLiteral("A"));
        EXPECT_EQ(w.GlobalPVIsWrong, c.wrong);
    }
    // Entered while the prices are wrong: no snapshot to compare with.
    w.MenuStrip(QStringLiteral("E"));
    EXPECT_EQ(w.PriceState.ActivatedKindCoeffs[1][3], bordereau::NoActivatedCoeff);
    EXPECT_EQ(w.PriceState.ActivatedMainValue, double(bordereau::NoActivatedCoeff));
}

// A double click on a leaf's cost price opens its minute; on a parent task it only beeps.
TEST_F(PostePricingTest, DoubleClickOnALeafsCostPriceOpensItsMinute)
{
    Poste& w = openPriced();
    w.Prices().MnuCalcItem_Click(3);
    sheet::SheetView* view = w.F1Book1(0);
    const auto doubleClick = [&](int row, int col) {
        view->setRow(row);
        view->setCol(col);
        int x = 0, y = 0, width = 0, height = 0;
        view->RangeToTwips(row, col, row, col, x, y, width, height);
        const QPoint at = view->viewport()->mapFrom(
            view, QPoint(ui::TwipsToPixelsX(x + width / 2), ui::TwipsToPixelsY(y + height / 2)));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    };
    doubleClick(1 + 3, ColE); // task 1 has sub-tasks
    EXPECT_EQ(w.TheWhereAmIString, QStringLiteral("A"));
    EXPECT_FALSE(view->isEditing());
    doubleClick(2 + 3, ColE);
    EXPECT_EQ(w.TheWhereAmIString, QStringLiteral("M"));
    EXPECT_EQ(w.Minute.TaskCurrentlyOpen, Leaf11);
}

} // namespace
} // namespace estimatewindow::test
