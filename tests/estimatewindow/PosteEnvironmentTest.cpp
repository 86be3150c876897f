/*
 * Drives view E of the estimate window through its tabs, keys, menus and dialogs, then checks the
 * environment workbook, the estimate's records and the tools that follow them. A test opens an
 * estimate with the fixture's open(), enters view E, works in the second sheet view, F1Book1(1),
 * and reads the outcome from EnvironWorkbook() or by SQL on WPRObject. Dialogs are answered by a
 * handler placed in database::G().RunModal and message boxes by expectBox(), both set before the
 * action that raises them. Round trips save, mark the window as quitting, release its slot and
 * open the same path again. RecordingCalc and NoticeWindow sit between a window and its pricing
 * part so that requests for recalculation can be counted.
 */
#include "PosteFixture.h"

#include "database/Globals.h"
#include "estimate/calc/Iterate.h"
#include "estimate/environment/PriceModes.h"
#include "estimate/environment/SheetMap.h"
#include "estimate/environment/SheetNames.h"
#include "estimate/sheet/DefineName.h"
#include "estimate/sheet/GotoCell.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "sheetdialogs/CellAlignment.h"
#include "sheetdialogs/CellBorder.h"
#include "sheetdialogs/CellFill.h"
#include "sheetdialogs/CellFont.h"
#include "sheetdialogs/CellProtection.h"
#include "sheetdialogs/CharColor.h"
#include "sheetdialogs/FindDlg.h"
#include "sheetdialogs/ObjectDefinition.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>

#include <functional>
#include <optional>
#include <tuple>

namespace estimatewindow {
namespace {

using startup::Text;

// Runs `seen` each time `widget` is shown.
class ShowWatch : public QObject {
public:
    // The filter stays installed as long as this object lives; Qt drops it when the object is
    // destroyed. The callback usually captures a test's locals by reference, so the watch has to
    // be declared after them and end with the same scope.
    ShowWatch(QWidget& widget, std::function<void()> seen) : seen_(std::move(seen)) { widget.installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The Show event arrives while the widget is being made visible, so the callback sees the
        // program's state at that moment. That catches a panel which is shown and hidden again
        // inside one call.
        if (event->type() == QEvent::Show)
            seen_();
        // False lets the event go on to the widget; true would swallow it and change the behaviour
        // being watched.
        return false;
    }

private:
    std::function<void()> seen_;
};

// Helpers that act as a user would, by clicks and keys, so the window's own handlers run. They
// work on window_ and slot_, which the fixture's open() must have filled first. type() and
// clickSheet() further expect view E to be in front, since they use its sheet view and its tabs.
class PosteEnvironmentTest : public test::PosteFixture {
protected:
    // A picture of `widget` in /tmp when ZERADERU_SCREENSHOTS is set.
    static void screenshot(QWidget& widget, const char* name)
    {
        if (!qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
            return;
        // The widget is shown before the grab so that it is laid out; as a side effect it stays
        // visible afterwards when pictures are asked for.
        widget.show();
        widget.grab().save(QStringLiteral("/tmp/%1.png").arg(QLatin1String(name)));
    }
    // Clicks the middle of a tab of the window's view strip. Tab 5 leads to view E, as the first
    // test asserts, and tab 0 is used to leave it.
    void clickView(int tab)
    {
        QTabBar& strip = *window_->TabStrip1();
        QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, strip.tabRect(tab).center());
    }
    // Clicks the environment tab of `sheetNumber`.
    void clickSheet(int sheetNumber)
    {
        // A tab carries its sheet as "A" and the number, so sheet 25 is looked up as "A25"
        // whatever its place in the strip. A sheet whose tab is not shown matches nothing and no
        // click is made, without a failure here; tests that depend on the change assert
        // currentSheet() afterwards.
        QTabBar& tabs = *window_->EnvironmentView().EnvironTabs();
        for (int i = 0; i < tabs.count(); ++i)
            if (tabs.tabData(i).toString() == QStringLiteral("A%1").arg(sheetNumber))
                QTest::mouseClick(&tabs, Qt::LeftButton, Qt::NoModifier, tabs.tabRect(i).center());
    }
    // Enters text in a cell of the sheet that view E shows: the first key opens the editor, Return
    // commits it. The entry therefore passes through the checks and writers of the window, which
    // setNumber() or setText() on the sheet would bypass. Boxes raised by the entry must be
    // expected before the call.
    void type(int row, int col, const QString& text)
    {
        sheet::SheetView* view = window_->F1Book1(1);
        view->setRow(row);
        view->setCol(col);
        QTest::keyClicks(view, text);
        QTest::keyClick(view, Qt::Key_Return);
    }
    // A new estimate of the small tree opened in view E; `path` receives its file.
    Poste& openInViewE(QString& path)
    {
        // The path goes back through the parameter because saveAndReopen() needs it, while the
        // return value is the window. MenuStrip enters the view directly, without a click on the
        // strip.
        path = tasks::test::MakeEstimate(QStringLiteral("Env"), test::SmallTree);
        Poste& w = open(path);
        w.MenuStrip(QStringLiteral("E"));
        return w;
    }
    // Saves the open estimate, kept at `path`, and opens it again.
    Poste& saveAndReopen(const QString& path)
    {
        // Marked as changed first, because the tests alter the workbook directly and such a change
        // need not have set the flag that saving looks at.
        static_cast<startup::EstimateWindowBase&>(*window_).SetNeedToSave();
        EXPECT_TRUE(window_->Find<estimatefile::SharingWindow>()->SaveByFileCommand());
        // The old window must be quitting and its slot released before the same file is opened
        // again. From here on use the returned window: workbook or sheet references taken from the
        // former one no longer belong to the open estimate.
        window_->Quitting = true;
        startup::ReleaseEstimateSlot(slot_);
        return open(path);
    }
    // Reads one column of the stored rate of a kind. The rates start at row 5 of the labour page,
    // so row 5 is kind 1 and row 6 is kind 2.
    QVariant rateField(const char* field, int kind)
    {
        // A column name cannot be bound as a parameter, so it is spliced into the statement and
        // has to be a literal from the test; the kind is bound.
        dao::Recordset r = window_->WPRObject.OpenRecordset(
            QStringLiteral("SELECT %1 FROM HoursRates WHERE LineNumberHoursRates = ?").arg(QLatin1String(field)),
            QVariantList{kind}, dao::dbOpenSnapshot);
        return r.EOF_() ? QVariant() : r(0).Value();
    }
};

// Follows one typed rate along its whole way: the cell, the base rate the page derives from it,
// the HoursRates record of kind 1 and the array in startup::G().Estimates. With the unit left at
// its default, 42 typed gives a base rate of 42.
TEST_F(PosteEnvironmentTest, ViewEShowsTheWorkbookAndATypedRateReachesHoursRatesAndTheCalculation)
{
    Poste& w = open(test::SmallTree);
    clickView(5);
    ASSERT_EQ(w.TheWhereAmIString, "E");
    EXPECT_TRUE(w.F1Book1(1)->isVisible());
    EXPECT_FALSE(w.F1Book1(0)->isVisible());
    sheet::Workbook& book = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook();
    ASSERT_EQ(book.sheetCount(), environment::SheetCount);
    // Six tabs are shown for a new estimate although the workbook has SheetCount sheets; the free
    // sheets further on need their bit in SecondEnvirWord.
    QTabBar& tabs = *w.EnvironmentView().EnvironTabs();
    ASSERT_EQ(tabs.count(), 6);
    EXPECT_EQ(tabs.tabText(2), Text(5304));
    EXPECT_EQ(tabs.tabText(4), Text(4769));

    clickSheet(environment::LabourSheet);
    ASSERT_EQ(book.currentSheet(), environment::LabourSheet);
    type(5, environment::RateNameCol, QStringLiteral("Monteur"));
    type(5, environment::RateValueCol, QStringLiteral("42"));
    const sheet::Sheet& page = book.sheet(environment::LabourSheet);
    EXPECT_EQ(page.text(5, environment::RateCurrencyCol), QStringLiteral("EUR"));
    EXPECT_DOUBLE_EQ(page.number(5, environment::BaseRateCol), 42);
    EXPECT_DOUBLE_EQ(rateField("HoursRatesInBasisDouble", 1).toDouble(), 42);
    EXPECT_EQ(rateField("HoursRatesDescription", 1).toString(), QStringLiteral("Monteur"));
    const auto& e = startup::G().Estimates;
    EXPECT_DOUBLE_EQ(e.HoursRateBaseValues[size_t(slot_)][1], 42); // what the calculation reads
    EXPECT_TRUE(w.NeedToSave);

    // A locked cell is refused: the base rate is the program's; the cell box says so.
    type(5, environment::BaseRateCol, QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(page.number(5, environment::BaseRateCol), 42);
    EXPECT_TRUE(w.EnvironmentView().EnvironCellBox()->isVisible());
    EXPECT_EQ(w.EnvironmentView().EnvironCellBox()->text(), Text(2305));
    // setRow() and setCol() place the cell and the handler is then called by hand, so the cell box
    // is checked for that cell without relying on a notification from the view. The box explains
    // the unit cell with the unit's text and goes away on the name cell, which is free to type in.
    w.F1Book1(1)->setRow(5);
    w.F1Book1(1)->setCol(environment::UnitNameCol);
    w.EnvironmentView().EnvironF1Book1_SelChange();
    EXPECT_EQ(w.EnvironmentView().EnvironCellBox()->text(), Text(3079));
    w.F1Book1(1)->setCol(environment::RateNameCol);
    w.EnvironmentView().EnvironF1Book1_SelChange();
    EXPECT_FALSE(w.EnvironmentView().EnvironCellBox()->isVisible());
}

// Saves a value, a formula, a fill and the current sheet, then reads them from a newly opened
// window. B4 holds 3.5 and B5 the formula B4*4, so the reopened sheet must show 14 as well as keep
// the formula text.
TEST_F(PosteEnvironmentTest, EnvironmentRoundTripsThroughSaveAndReopen)
{
    QString path;
    sheet::Workbook& book = openInViewE(path).Find<environment::EnvironmentWindow>()->EnvironWorkbook();
    sheet::Sheet& free = book.sheet(environment::FreeSheet);
    free.setNumber(4, 2, 3.5);
    free.setFormula(5, 2, QStringLiteral("B4*4"));
    free.modifyFormat(sheet::Range::cell(5, 2), [](sheet::CellFormat& f) { f.fill = {1, 0xC0E0FF, 0xC0E0FF}; });
    // The sheet left in front is part of what is saved; setting it here lets the last check tell a
    // restored choice from a default.
    book.setCurrentSheet(environment::FreeSheet);
    const sheet::Workbook& read = saveAndReopen(path).Find<environment::EnvironmentWindow>()->EnvironWorkbook();
    ASSERT_EQ(read.sheetCount(), environment::SheetCount);
    EXPECT_EQ(read.sheet(environment::FreeSheet).number(4, 2), 3.5);
    EXPECT_EQ(read.sheet(environment::FreeSheet).formula(5, 2), QStringLiteral("B4*4"));
    EXPECT_EQ(read.sheet(environment::FreeSheet).number(5, 2), 14);
    EXPECT_EQ(read.sheet(environment::FreeSheet).format(5, 2).fill.foreground, 0xC0E0FFu);
    EXPECT_EQ(read.currentSheet(), environment::FreeSheet);
}

// The summary's coefficient follows the selling price set over the cost price; the
// selling price takes a number typed with either separator and refuses other text;
// the coefficient cell is the program's and says so.
TEST_F(PosteEnvironmentTest, TheSummarysCoefficientFollowsATypedSellingPrice)
{
    // Set before the window opens. The comma is the program's separator in this test, yet the
    // cases below type both a comma and a point.
    startup::G().DecimalSeparator = QStringLiteral(",");
    Poste& w = open(test::SmallTree);
    clickView(5);
    clickSheet(environment::SummarySheet);
    sheet::Workbook& book = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook();
    const sheet::Sheet& summary = book.sheet(environment::SummarySheet);
    // These writes go straight to the cells, so no typing handler runs and the workbook must be
    // told to recalculate. The cost price in H7 then is 80 + 20 = 100.
    book.sheet(environment::LabourSheet).setNumber(5, 3, 80); // costs as the collection writes them
    book.sheet(environment::SupplySheet).setNumber(6, 3, 20);
    book.recalc();
    EXPECT_DOUBLE_EQ(summary.number(7, 8), 100);
    EXPECT_DOUBLE_EQ(summary.number(10, 3), 1); // no selling price set yet: the job sells at cost
    EXPECT_DOUBLE_EQ(summary.number(7, 3), 100);
    EXPECT_DOUBLE_EQ(summary.number(10, 8), 0);

    // Prices typed over a cost of 100. "150,5" gives a coefficient of 1.505 and a margin of about
    // 33.56 %, "125.25" gives 1.2525, and " 200 " is read despite its spaces and gives 2 with a
    // margin of 50 %. The last case also fixes the 200 that the refusals below must leave.
    const struct {
        const char* typed;
        double price;
    } cases[] = {{"150,5", 150.5}, {"125.25", 125.25}, {" 200 ", 200}};
    for (const auto& c : cases) {
        type(7, 3, QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(summary.number(7, 3), c.price) << c.typed;
        EXPECT_NEAR(summary.number(10, 3), c.price / 100, 1e-12) << c.typed;
        // The margin is taken on the selling price, not on the cost: at 200 over 100 it is 50 %,
        // where a mark-up on cost would be 100 %.
        EXPECT_NEAR(summary.number(10, 8), (1 - 100 / c.price) * 100, 1e-9) << c.typed; // the margin on it
    }
    EXPECT_TRUE(w.NeedToSave);
    // "nan" and "-inf" are here because a plain text-to-number conversion in Qt accepts them; a
    // price has to be refused unless it is an ordinary number. After a refusal the cell still
    // holds 200.
    for (const char* refused : {"1,2x", "nan", "-inf"}) {
        testsupport::Ui().expectBox(Text(3170));
        type(7, 3, QString::fromLatin1(refused));
        EXPECT_DOUBLE_EQ(summary.number(7, 3), 200) << refused;
    }

    // Moves to a cell of column C and runs the selection handler, which decides whether the cell
    // box is shown and with which text.
    const auto select = [&w](int row) {
        w.F1Book1(1)->setRow(row);
        w.F1Book1(1)->setCol(3);
        w.EnvironmentView().EnvironF1Book1_SelChange();
    };
    screenshot(w, "EnvironSummary");
    select(7);
    EXPECT_FALSE(w.EnvironmentView().EnvironCellBox()->isVisible());
    select(10);
    EXPECT_TRUE(w.EnvironmentView().EnvironCellBox()->isVisible());
    EXPECT_EQ(w.EnvironmentView().EnvironCellBox()->text(), Text(6337)); // the selling price sets it
    // The typed 1,25 is not taken: the coefficient stays 200 / 100 = 2, since it is derived from
    // the selling price.
    type(10, 3, QStringLiteral("1,25"));
    EXPECT_DOUBLE_EQ(summary.number(10, 3), 2);
}

// A summary written by an earlier master (cost price a constant 0, a coefficient that
// divides by it, no margin) gets the cost price formula, a coefficient of 1 and the margin
// that follows the coefficient when reopened.
TEST_F(PosteEnvironmentTest, AnEarlierSummaryGetsItsCostPriceWhenReopened)
{
    QString path;
    // This reference points into the first window's workbook and is of use up to saveAndReopen();
    // the checks afterwards go through a new one.
    sheet::Workbook& earlier = openInViewE(path).Find<environment::EnvironmentWindow>()->EnvironWorkbook();
    earlier.sheet(environment::SummarySheet).setNumber(7, 3, 0);
    earlier.sheet(environment::SummarySheet).setNumber(7, 8, 0);
    // The formula as such a file may hold it: with H7 at 0 it falls back to 1. The text written to
    // H10 on the next line empties the margin cell.
    earlier.sheet(environment::SummarySheet).setFormula(10, 3, QStringLiteral("IF(H7<>0,C7/H7,1)"));
    earlier.sheet(environment::SummarySheet).setText(10, 8, QString());
    // A cost of 40 on the supply page shows whether H7 was really given its formula: the constant
    // 0 stored above would stay 0.
    earlier.sheet(environment::SupplySheet).setNumber(5, 3, 40);
    Poste& w = saveAndReopen(path);
    sheet::Sheet& read = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(environment::SummarySheet);
    EXPECT_DOUBLE_EQ(read.number(7, 8), 40);
    EXPECT_DOUBLE_EQ(read.number(10, 3), 1);
    EXPECT_DOUBLE_EQ(read.number(10, 8), 0);
    clickView(5);
    clickSheet(environment::SummarySheet);
    type(7, 3, QStringLiteral("50"));
    // The margin of 50 over a cost of 40 is (1 - 40 / 50) x 100 = 20, so the coefficient behind it
    // is 1.25.
    EXPECT_DOUBLE_EQ(read.number(10, 8), 20); // a fifth of the selling price
}

// The cell combo serves two columns of a rate row and is refilled when the selection moves between
// them. A unit chosen there changes the hours per unit and so the base rate: 210 a day over 7
// hours is 30 an hour, stored for kind 2 because the rate stands on row 6.
TEST_F(PosteEnvironmentTest, ChoosingATimeUnitInTheCellComboRewritesTheRate)
{
    Poste& w = open(test::SmallTree);
    w.EnvironmentView().GoDirectlyToEnviron(1);
    type(6, environment::RateNameCol, QStringLiteral("Chef"));
    type(6, environment::RateValueCol, QStringLiteral("210"));
    w.F1Book1(1)->setRow(6);
    w.F1Book1(1)->setCol(environment::UnitNameCol);
    w.EnvironmentView().EnvironF1Book1_SelChange();
    QComboBox& combo = *w.Combo1();
    ASSERT_TRUE(combo.isVisible());
    ASSERT_EQ(combo.count(), 6);
    EXPECT_EQ(combo.currentText(), Text(3079));
    combo.setCurrentIndex(3);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice, so the
    // signal is sent by hand. The index is set first, so that a handler reading the combo finds
    // the new entry.
    Q_EMIT combo.activated(3); // a day: 7 hours
    const sheet::Sheet& page =
        w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(environment::LabourSheet);
    EXPECT_EQ(page.text(6, environment::UnitNameCol), Text(3654));
    EXPECT_DOUBLE_EQ(page.number(6, environment::UnitsPerHourCol), 7);
    EXPECT_DOUBLE_EQ(page.number(6, environment::BaseRateCol), 30);
    EXPECT_DOUBLE_EQ(rateField("HoursRatesInBasisDouble", 2).toDouble(), 30);
    EXPECT_EQ(rateField("HoursRatesUnit", 2).toString(), Text(3654));

    w.F1Book1(1)->setCol(environment::RateCurrencyCol);
    w.EnvironmentView().EnvironF1Book1_SelChange();
    // The same combo now offers currencies in place of the six units; this estimate has one, its
    // base currency.
    EXPECT_EQ(combo.count(), 1); // the codes of the estimate's currencies
    EXPECT_EQ(combo.itemText(0), QStringLiteral("EUR"));
    w.F1Book1(1)->setCol(environment::RateValueCol);
    // On the rate's own cell there is nothing to choose from, so the combo must go away and not
    // keep the entries of the column before.
    w.EnvironmentView().EnvironF1Book1_SelChange();
    EXPECT_FALSE(combo.isVisible());
}

// A labour rate typed as a formula keeps the formula, is stored from its result, and
// tells how such a rate is taken the first time in the run only.
TEST_F(PosteEnvironmentTest, ARateTypedAsAFormulaIsStoredFromItsResultWithANoticeOncePerRun)
{
    Poste& w = open(test::SmallTree);
    clickView(5);
    clickSheet(environment::LabourSheet);
    const sheet::Sheet& page =
        w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(environment::LabourSheet);
    type(5, environment::RateNameCol, QStringLiteral("Monteur"));
    // Three texts of the program joined by blank lines make one box. The whole prompt is compared,
    // so both their order and the separators count.
    const QString notice = Text(4546) + QStringLiteral("\r\r") + Text(4850) + QStringLiteral("\r\r") + Text(1352);
    // One box is expected, before the first formula. The two formulas typed later have none
    // expected, which is how the test checks that the notice is not repeated.
    testsupport::Ui().expectBox(notice);
    type(5, environment::RateValueCol, QStringLiteral("=40+2"));
    ASSERT_FALSE(testsupport::Ui().shownBoxes().isEmpty());
    EXPECT_EQ(testsupport::Ui().shownBoxes().back().prompt, notice);
    EXPECT_EQ(testsupport::Ui().shownBoxes().back().title, Text(1130));
    // The cell keeps its formula while the record receives the number: 40+2 is stored as 42, and
    // below 50-5 as 45 and 2*30 as 60.
    EXPECT_TRUE(page.hasFormula(5, environment::RateValueCol));
    EXPECT_DOUBLE_EQ(rateField("HoursRatesInBasisDouble", 1).toDouble(), 42);

    // Another formula, and a plain value, show nothing more.
    type(5, environment::RateValueCol, QStringLiteral("=50-5"));
    EXPECT_DOUBLE_EQ(rateField("HoursRatesInBasisDouble", 1).toDouble(), 45);
    type(6, environment::RateNameCol, QStringLiteral("Chef"));
    type(6, environment::RateValueCol, QStringLiteral("=2*30"));
    EXPECT_DOUBLE_EQ(rateField("HoursRatesInBasisDouble", 2).toDouble(), 60);
}

// GoDirectlyToEnviron takes a page choice, not a sheet number: 1 opens the labour page, 0 the
// supply page and 2 the currencies. It enters view E by itself when another view is in front, and
// the current tab has to follow the page it opens.
TEST_F(PosteEnvironmentTest, PageShortcutsOpenViewEOnTheirPage)
{
    Poste& w = open(test::SmallTree);
    w.EnvironmentView().GoDirectlyToEnviron(1);
    EXPECT_EQ(w.TheWhereAmIString, "E");
    EXPECT_EQ(w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().currentSheet(), environment::LabourSheet);
    EXPECT_EQ(w.EnvironmentView().EnvironTabs()->tabText(w.EnvironmentView().EnvironTabs()->currentIndex()),
              Text(5304));
    w.EnvironmentView().GoDirectlyToEnviron(0);
    EXPECT_EQ(w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().currentSheet(), environment::SupplySheet);

    // The currencies tab hidden: a warning, and the view stays where it was.
    w.Options.SecondEnvirWord = 0x4;
    // The bit set above hides the tab of the currencies. A shortcut to a page without a tab must
    // end in this warning with the supply page still current.
    testsupport::Ui().expectBox(Text(3872));
    w.EnvironmentView().GoDirectlyToEnviron(2);
    EXPECT_EQ(w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().currentSheet(), environment::SupplySheet);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// The window's recalculation services as the pricing part answers them, except that
// the rates check is recorded and the environment's collection left out.
class RecordingCalc : public calc::CalcWindow {
public:
    // Keeps a reference to the pricing part and owns nothing, so it must not outlive the window
    // that part belongs to.
    explicit RecordingCalc(calc::CalcWindow& prices) : prices_(prices) {}
    std::vector<bool> recalculations; // true: global
    // The request is noted and goes no further: no rates are compared and no recalculation starts,
    // so a test can count the requests and tell the two kinds apart by the argument.
    void CheckIfRatesChanged(bool checkAnyway) override { recalculations.push_back(checkAnyway); }
    // Left empty so that entering view E or asking for a refresh does not collect data and change
    // what the tests have set.
    void GetAllDataForEnvironnement(bool, bool) override {}

    // From here on the calls are handed to the pricing part unchanged, so the window finds its
    // real flags, context and options. A function added to calc::CalcWindow as pure virtual needs
    // a forwarder here too.
    startup::EstimateWindowBase& Base() override { return prices_.Base(); }
    calc::RecalcFlags& Flags() override { return prices_.Flags(); }
    bool EstimateFileOpen() const override { return prices_.EstimateFileOpen(); }
    calc::CalcContext RunContext() override { return prices_.RunContext(); }
    void SetSheetBulkMode(bool on) override { prices_.SetSheetBulkMode(on); }
    void ShowProgress(int value, int target) override { prices_.ShowProgress(value, target); }
    void ShowStatus(const QString& text) override { prices_.ShowStatus(text); }
    double TaskSheetCost() const override { return prices_.TaskSheetCost(); }
    bool FirstTaskIsForced() const override { return prices_.FirstTaskIsForced(); }
    bool HasShownSummaryListColumn() const override { return prices_.HasShownSummaryListColumn(); }
    int RecalculStartDelay() const override { return prices_.RecalculStartDelay(); }
    void RunModal(QDialog& dialog) override { prices_.RunModal(dialog); }
    void LoadEnvironmentWhenNeeded() override { prices_.LoadEnvironmentWhenNeeded(); }
    void RecalculateEnvironmentSheet() override { prices_.RecalculateEnvironmentSheet(); }
    void ShowEnvironmentSheet() override { prices_.ShowEnvironmentSheet(); }
    void ReadEnvironmentPrices() override { prices_.ReadEnvironmentPrices(); }
    void CalcAllAndUpdate(bool& shown, bool quiet) override { prices_.CalcAllAndUpdate(shown, quiet); }
    void RecallInternalQuantities(bool fromCalc, bool options) override
    {
        prices_.RecallInternalQuantities(fromCalc, options);
    }
    void WriteCoeffInTree() override { prices_.WriteCoeffInTree(); }
    void WriteMultipleCoeffInTree() override { prices_.WriteMultipleCoeffInTree(); }
    void SetActivatedTimePV() override { prices_.SetActivatedTimePV(); }
    void MinuteRecalcTask(bool fromRequest, bool typing) override { prices_.MinuteRecalcTask(fromRequest, typing); }
    void CopyColumnDefinitions(const QString& mode) override { prices_.CopyColumnDefinitions(mode); }
    void RecordToManagementIfAutomatic() override { prices_.RecordToManagementIfAutomatic(); }

private:
    // Not owned. NoticeWindow passes its own Prices(), which exists for as long as the recorder
    // does.
    calc::CalcWindow& prices_;
};

// A window that records the recalculations its refresh notice asks for: each one
// first checks the rates, the global one whatever changed. The partial one's work
// in view E is left out, so the refresh flag stays as the test sets it.
class NoticeWindow : public Poste {
public:
    // Registers the recorder under the calc::CalcWindow interface, so that parts of the window
    // which look the interface up reach it. The body runs after the members below are built, so
    // calc is complete by then.
    NoticeWindow() { Parts.Add<calc::CalcWindow>(calc); }
    // Built from Prices(), which is available because the Poste base is constructed before the
    // members.
    RecordingCalc calc{Prices()};
    // A shortcut to the recorder's list for the tests. It is bound to a member of calc and must
    // stay declared after it, as members are initialised in the order of their declaration.
    std::vector<bool>& recalculations = calc.recalculations;
};

// Runs the refresh tests in a window with the recorder in place. The fixture takes its window from
// makeWindow(), and the typed pointer kept there gives access to the recorded requests; it is null
// until open() has been called.
class EnvironRefreshTest : public PosteEnvironmentTest {
protected:
    Poste* makeWindow() override { return window = new NoticeWindow; }
    void clickNotice()
    {
        // The last label inside the notice is the one that carries the message, the same one whose
        // text the test below compares. The click goes to that label, not to the frame around it.
        QWidget* label = window->EnvironmentView().EnvironRefreshNotice()->findChildren<QLabel*>().last();
        label->setVisible(true); // the blink may have hidden it
        QTest::mouseClick(label, Qt::LeftButton);
    }
    NoticeWindow* window = nullptr;
};

// Walks through the two roles of NeedAnEnvironRefresh: outside view E it stores its argument in
// NeedEnvirRefresh, inside view E it leaves the flag alone and shows or hides the notice after it.
// Expected requests build up over the test, so each comparison is with the whole list so far:
// first {false}, then {false, true}.
TEST_F(EnvironRefreshTest, NoticeFollowsTheFlagInViewEAndItsClickRecalculates)
{
    Poste& w = open(test::SmallTree);
    QFrame& notice = *w.EnvironmentView().EnvironRefreshNotice();
    w.EnvironmentView().NeedAnEnvironRefresh(false);
    EXPECT_FALSE(w.NeedEnvirRefresh);
    // Outside view E a change is only recorded.
    w.EnvironmentView().NeedAnEnvironRefresh(true);
    EXPECT_TRUE(w.NeedEnvirRefresh);
    EXPECT_FALSE(notice.isVisible());

    // Entering the view is enough to show the notice for a change recorded earlier; no further
    // request is needed.
    clickView(5);
    ASSERT_EQ(w.TheWhereAmIString, "E");
    EXPECT_TRUE(notice.isVisible());
    EXPECT_EQ(notice.findChildren<QLabel*>().last()->text(), Text(5640));
    // In view E the argument is not stored: the notice follows the flag.
    w.EnvironmentView().NeedAnEnvironRefresh(false);
    EXPECT_TRUE(w.NeedEnvirRefresh);
    EXPECT_TRUE(notice.isVisible());
    // Showing the notice asks for nothing by itself, because the automatic option is not set in
    // this test.
    EXPECT_TRUE(window->recalculations.empty());

    clickNotice();
    EXPECT_FALSE(notice.isVisible());
    EXPECT_EQ(window->recalculations, std::vector<bool>{false});

    // Bit 0x800 of FourthEnvirWord: the click runs the global recalculation.
    w.Options.FourthEnvirWord = 0x800;
    // The flag is still true after the first click, because the recorder did none of the work that
    // would clear it. That is why this call can bring the notice back.
    w.EnvironmentView().NeedAnEnvironRefresh(true);
    ASSERT_TRUE(notice.isVisible());
    clickNotice();
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // comma in the list would otherwise split the macro's arguments.
    EXPECT_EQ(window->recalculations, (std::vector<bool>{false, true}));

    // The flag cleared, the notice goes; leaving view E hides it with the workbook.
    w.NeedEnvirRefresh = false;
    w.EnvironmentView().NeedAnEnvironRefresh(true);
    EXPECT_FALSE(notice.isVisible());
    w.NeedEnvirRefresh = true;
    w.EnvironmentView().NeedAnEnvironRefresh(true);
    ASSERT_TRUE(notice.isVisible());
    clickView(0);
    EXPECT_FALSE(notice.isVisible());
    // Still two: neither the calls that hid and showed the notice again nor leaving the view asked
    // for a recalculation.
    EXPECT_EQ(window->recalculations.size(), 2u);
}

// With bit 0x80 of FourthEnvirWord, a partial recalculation takes the place of the notice. The
// first request, made outside view E, just sets the flag; entering the view and clicking sheet 5
// then gives exactly one entry. The second call adds another, as the recorder leaves the flag set.
TEST_F(EnvironRefreshTest, AutomaticPartialRecalculationWhenTheNoticeWouldShow)
{
    Poste& w = open(test::SmallTree);
    w.Options.FourthEnvirWord = 0x80;
    w.EnvironmentView().NeedAnEnvironRefresh(true);
    EXPECT_TRUE(window->recalculations.empty()); // not in view E
    clickView(5);
    clickSheet(5);
    EXPECT_EQ(window->recalculations, std::vector<bool>{false});
    w.EnvironmentView().NeedAnEnvironRefresh(true);
    EXPECT_EQ(window->recalculations, (std::vector<bool>{false, false}));
}

// Guards an order: the automatic recalculation must wait until the typed value is in its cell. Run
// earlier, it would work with the old rate or disturb the edit in progress.
TEST_F(EnvironRefreshTest, AValueTypedIntoAKindRowIsStoredBeforeAnyAutomaticRecalculation)
{
    Poste& w = open(test::SmallTree);
    w.Options.FourthEnvirWord = 0x80;
    clickView(5);
    clickSheet(environment::LabourSheet);
    // Entering the view and changing page may already have asked for recalculations; from here the
    // list holds just what the typing causes.
    window->recalculations.clear();
    // A refresh asked while a typed value is being stored (the currency writer asks one).
    QObject::connect(w.F1Book1(1), &sheet::SheetView::EndEdit, &w,
                     [&](QString&, int&) { w.EnvironmentView().NeedAnEnvironRefresh(true); });
    // Set after the page is open, so that the request made from EndEdit meets a raised flag and
    // would start a recalculation if storing did not hold it back.
    w.NeedEnvirRefresh = true;
    type(environment::FirstNumberedRow, environment::RateValueCol, QStringLiteral("45"));
    EXPECT_DOUBLE_EQ(w.Find<environment::EnvironmentWindow>()
                         ->EnvironWorkbook()
                         .sheet(environment::LabourSheet)
                         .number(environment::FirstNumberedRow, environment::RateValueCol),
                     45);
    // EndEdit has fired and asked for a refresh by now, yet nothing was recorded. The same request
    // made after the entry goes through, which shows that it was held back by the edit and not by
    // the flag or the option.
    EXPECT_TRUE(window->recalculations.empty());
    // Once the value is stored, the recalculation runs.
    w.EnvironmentView().NeedAnEnvironRefresh(true);
    EXPECT_EQ(window->recalculations, std::vector<bool>{false});
}

// The three buttons filter the rows of a kind page, and cell A120 keeps the letter of the last
// choice. Button 0 leaves rows with an amount, button 1 rows with a name or an amount, and button
// 2 empty rows as well. The first kind row stays visible under the three filters.
TEST_F(PosteEnvironmentTest, TheKindPagesButtonsChooseTheirRowsAndKeepTheirLetter)
{
    Poste& w = open(test::SmallTree);
    clickView(5);
    clickSheet(25);
    EXPECT_FALSE(w.EnvironmentView().SSPanel6()->isVisible());
    clickSheet(environment::SupplySheet);
    ASSERT_TRUE(w.EnvironmentView().SSPanel6()->isVisible());
    sheet::Sheet& supply = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(environment::SupplySheet);
    supply.setText(60, 2, QStringLiteral("Nommé"));
    supply.setNumber(61, 5, 12.5);
    struct Case {
        int button;
        bool named;  // row 60: a name, no amount
        bool valued; // row 61: an amount
        bool empty;  // row 62: neither
        const char* letter;
    };
    // The cases run on one sheet in turn, so rows hidden by one button have to be brought back by
    // the next: row 60 is hidden under "V" and shown again under "L".
    for (const Case& c :
         {Case{0, false, true, false, "V"}, Case{1, true, true, false, "L"}, Case{2, true, true, true, "A"}}) {
        SCOPED_TRACE(c.button);
        QTest::mouseClick(w.EnvironmentView().CommandX[std::size_t(c.button)], Qt::LeftButton);
        EXPECT_EQ(!supply.rowHidden(60), c.named);
        EXPECT_EQ(!supply.rowHidden(61), c.valued);
        EXPECT_EQ(!supply.rowHidden(62), c.empty);
        EXPECT_FALSE(supply.rowHidden(environment::FirstKindRow));
        EXPECT_EQ(supply.text(120, 1), QLatin1String(c.letter));
    }
    // A layout command must not leave UnloadIsOver set; the column buttons below are held to the
    // same rule.
    EXPECT_FALSE(w.UnloadIsOver);
    // Insert and delete cells follow the sheet's shared lock.
    EXPECT_TRUE(static_cast<startup::EstimateWindowBase&>(w).Offers(startup::WindowCommand::EnvironStructure));
    // The lock string is read by position, one place per sheet: the X stands fourth here with the
    // supply page current, and the tools test puts it first to lock sheet 1. Structure commands
    // are then withdrawn while the clipboard stays on offer.
    w.Options.EnvironIsLocked = true;
    w.Options.SharedLockEnvironString = QStringLiteral("   X");
    EXPECT_FALSE(static_cast<startup::EstimateWindowBase&>(w).Offers(startup::WindowCommand::EnvironStructure));
    EXPECT_TRUE(static_cast<startup::EstimateWindowBase&>(w).Offers(startup::WindowCommand::SheetClipboard));
    w.Options.EnvironIsLocked = false;
    clickView(0);
    EXPECT_FALSE(w.EnvironmentView().SSPanel6()->isVisible());
}

// Button 3 gives the narrow set of columns and button 4 the full one, with the choice kept in A121
// as "E" or "A". Which columns the narrow set hides depends on the price mode: column 7 stays
// visible under Dispatch, because coefficients are typed in it.
TEST_F(PosteEnvironmentTest, TheColumnButtonsShowTheNarrowOrFullSetOfThePriceMode)
{
    Poste& w = open(test::SmallTree);
    clickView(5);
    clickSheet(environment::SupplySheet);
    ASSERT_EQ(w.Options.PVMode, environment::OneCoefficient);
    sheet::Sheet& supply = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(environment::SupplySheet);
    // Hidden rows and a current cell in column 4 are set up on purpose: the column button must
    // show the rows again and move the current cell off a column it hides.
    supply.setRowHidden(50, 60, true);
    w.F1Book1(1)->setCol(4);
    QTest::mouseClick(w.EnvironmentView().CommandX[3], Qt::LeftButton);
    EXPECT_TRUE(supply.colHidden(3));
    EXPECT_TRUE(supply.colHidden(6));
    EXPECT_FALSE(supply.colHidden(2));
    EXPECT_FALSE(supply.rowHidden(55));
    EXPECT_EQ(supply.text(121, 1), QStringLiteral("E"));
    EXPECT_EQ(supply.activeCell().col, 1) << "the current column was hidden";
    EXPECT_FALSE(w.UnloadIsOver);
    // A new price mode brings a narrowed page back to its full set before laying it out.
    toolbar::Tool& mode = tool("ID_Mode");
    // The mode box may still be empty in a test window. It needs its three entries before an index
    // can be chosen, and they stand in the order of the price mode numbers.
    if (mode.items().isEmpty())
        for (int text : {2433, 2429, 1613})
            mode.addItem(startup::Text(text));
    mode.setListIndex(environment::Dispatch);
    // ECboModeCheck() reads the box and applies the mode. The page was narrow before, so a full
    // set with "A" in A121 shows that the earlier choice was undone first.
    w.EnvironmentView().ECboModeCheck();
    ASSERT_EQ(w.Options.PVMode, environment::Dispatch);
    EXPECT_FALSE(supply.colHidden(3));
    EXPECT_FALSE(supply.colHidden(7));
    EXPECT_EQ(supply.text(121, 1), QStringLiteral("A"));
    QTest::mouseClick(w.EnvironmentView().CommandX[3], Qt::LeftButton);
    EXPECT_FALSE(supply.colHidden(7)) << "the coefficients are typed in mode 1";
    QTest::mouseClick(w.EnvironmentView().CommandX[4], Qt::LeftButton);
    EXPECT_FALSE(supply.colHidden(3));
    // Widths read by this function are in 1/256 of a character, so 10715 is a column of nearly 42
    // characters.
    EXPECT_EQ(supply.colWidthChars256(2), 10715);
    // The labour page shortcut opens the page on its narrow set.
    clickView(0);
    w.EnvironmentView().GoDirectlyToEnviron(1);
    sheet::Sheet& labour = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(environment::LabourSheet);
    EXPECT_EQ(w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().currentSheet(), environment::LabourSheet);
    EXPECT_TRUE(labour.colHidden(3));
    EXPECT_FALSE(labour.colHidden(20));
    EXPECT_EQ(labour.text(121, 1), QStringLiteral("E"));
}

// Two user columns own list sheets, 25 and 26. The combo of sheet 25 offers no breakdown, one by
// kinds and one by the other list column; its index is kept in cell A505 of the sheet. A choice
// rewrites the headings from column 5 on but must leave the user's rows as they are.
TEST_F(PosteEnvironmentTest, TheListSheetComboChoosesItsBreakdownAndLaysTheSheetOutAgain)
{
    Poste& w = open(test::SmallTree);
    auto& defs = startup::G().Estimates.ViewColumnDefs[std::size_t(slot_)];
    for (auto [column, sheet, caption] : {std::tuple{40, 25, "Repère"}, std::tuple{41, 26, "Zone"}}) {
        defs[std::size_t(column)].ListBox = true;
        defs[std::size_t(column)].PositionOfField = 1;
        defs[std::size_t(column)].SummarySheet = qint16(sheet);
        defs[std::size_t(column)].SummaryDataOne = 2;
        defs[std::size_t(column)].ShownFieldName = QString::fromUtf8(caption);
    }
    w.Options.FourthEnvirWord |= environment::bits::KindsBreakdown;
    // The tab bit moves up one place per sheet. Sheet 20 answers to 0x20 in the last test of the
    // suite, so sheet 25, five places further, answers to 0x400. It is set before view E is
    // entered, for the clicks below to find the tab.
    w.Options.SecondEnvirWord |= environment::bits::FirstFreeSheetTab << (25 - environment::FirstFreeSheet);
    clickView(5);
    clickSheet(environment::LabourSheet);
    EXPECT_FALSE(w.EnvironmentView().Combo2()->isVisible());
    // An index of 7 cannot be valid with three entries. Opening the page must fall back to entry 0
    // and also correct the stored cell.
    w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(25).setNumber(
        505, 1, 7); // no such entry: the first is chosen
    clickSheet(25);
    QComboBox& combo = *w.EnvironmentView().Combo2();
    ASSERT_TRUE(combo.isVisible());
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(25).number(505, 1), 0);
    EXPECT_EQ(combo.itemText(2), Text(8298) + QLatin1Char(' ') +
                                     w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(26).name() +
                                     QStringLiteral(" [") + Text(6276) + QLatin1Char(']'));
    sheet::Sheet& page = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(25);
    // A text in the user's rows, checked again after the first new layout to prove that this
    // rewrites the headings and not the content.
    page.setText(7, 2, QStringLiteral("Cuisine"));
    // Both flags are cleared just before the choice, so that the later checks can be put down to
    // the combo alone.
    w.NeedEnvirRefresh = false;
    w.NeedToSave = false;
    // The arrow key chooses the next entry: the kinds breakdown.
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(page.number(505, 1), combo.currentIndex());
    EXPECT_EQ(page.number(505, 1), 1);
    EXPECT_EQ(page.text(3, 5), Text(2954) + QStringLiteral(" 00"));
    // The kinds are numbered from 00 and the second group begins at column 105, which leaves
    // columns 5 to 104 to the first: a hundred columns.
    EXPECT_EQ(page.text(3, 105), Text(7357) + QStringLiteral(" 00"));
    EXPECT_EQ(page.text(1, 1), QStringLiteral("Repère"));
    EXPECT_EQ(page.text(7, 2), QStringLiteral("Cuisine"));
    // The option bit set at the start is cleared by the choice: from now on the cell on the sheet
    // decides.
    EXPECT_FALSE(w.Options.FourthEnvirWord & environment::bits::KindsBreakdown);
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_TRUE(w.NeedEnvirRefresh);
    // By the other list column.
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(page.text(3, 5), QStringLiteral("Zone 00"));
    // By a list column the block has two hundred columns: heading 00 stands in column 5 and
    // heading 199 in column 5 + 199 = 204.
    EXPECT_EQ(page.text(3, 204), QStringLiteral("Zone 199"));
    // Back to no breakdown.
    QTest::keyClick(&combo, Qt::Key_Home);
    EXPECT_EQ(page.number(505, 1), 0);
    EXPECT_TRUE(page.colHidden(5));
}

// Runs five format commands over B4:C6 and checks that the estimate is marked after each, even the
// first, which is cancelled. The cancelled row height must leave no trace; the second case then
// sets it for real.
TEST_F(PosteEnvironmentTest, FormatDialogsChangeTheSelectionAndMarkTheEnvironmentEvenWhenCancelled)
{
    Poste& w = open(test::SmallTree);
    w.Options.SecondEnvirWord |= environment::bits::FirstFreeSheetTab << (25 - environment::FirstFreeSheet);
    clickView(5);
    clickSheet(25);
    ASSERT_EQ(w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().currentSheet(), 25);
    sheet::Sheet& page = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(25);
    page.setSelection(sheet::Range{4, 2, 6, 3});
    std::optional<QVariant> answer; // none: the dialog is cancelled
    QFont chosen;
    // One handler answers the input dialogs and the font dialog, and rejects anything else or a
    // dialog without an answer. It captures locals of the test by reference, so it is taken out
    // again at the end.
    database::G().RunModal = [&](QDialog& dialog) {
        if (auto* input = dynamic_cast<QInputDialog*>(&dialog); input && answer) {
            if (answer->typeId() == QMetaType::QString)
                input->setTextValue(answer->toString());
            else
                input->setDoubleValue(answer->toDouble());
            dialog.accept();
        } else if (auto* fonts = dynamic_cast<sheetcommands::CellFont*>(&dialog); fonts && answer) {
            fonts->Fonts->setCurrentFont(answer->value<QFont>());
            dialog.accept();
            // Read back from the dialog, as Qt may offer another family or size than the one asked
            // for; the checks compare the cells with this font.
            chosen = fonts->Fonts->currentFont(); // as the fonts of the machine allow
        } else {
            dialog.reject();
        }
    };
    struct Case {
        void (EnvironmentPart::*command)();
        std::optional<QVariant> answer;
    };
    QFont font(QStringLiteral("Courier"));
    font.setPointSize(14);
    font.setBold(true);
    for (const Case& c : {Case{&EnvironmentPart::ERowHeight, std::nullopt}, Case{&EnvironmentPart::ERowHeight, 30.0},
                          Case{&EnvironmentPart::EColumnWidth, 12.0},
                          Case{&EnvironmentPart::EFmnNumberMnu_Click, QStringLiteral("0.000")},
                          Case{&EnvironmentPart::EFontMnu_Click, font}}) {
        // Reset for each command, otherwise the marks of the first would satisfy the checks for
        // the others.
        w.NeedToSave = false;
        w.RecordEnvironSheet = false;
        answer = c.answer;
        (w.EnvironmentView().*c.command)();
        EXPECT_TRUE(w.NeedToSave);
        EXPECT_TRUE(w.RecordEnvironSheet);
        EXPECT_FALSE(w.UnloadIsOver);
        // The commands lift the sheet's protection for their work; it has to be back on whether
        // the dialog was accepted or cancelled.
        EXPECT_TRUE(w.F1Book1(1)->EnableProtection());
    }
    // Heights are kept in twentieths of a point, so 30 becomes 600. Row 5 lies inside the
    // selection and row 7 outside it.
    EXPECT_EQ(page.rowHeightSetting(5), 600);
    EXPECT_NE(page.rowHeightSetting(7), 600);
    // The width of 12 characters is 3072 in units of 1/256; the tolerance allows for rounding on
    // the way.
    EXPECT_NEAR(page.colWidthChars256(3), 12 * 256, 20);
    EXPECT_EQ(page.format(6, 3).numberFormat, QStringLiteral("0.000"));
    EXPECT_EQ(page.format(4, 2).font.name, chosen.family());
    // Font sizes use twentieths of a point too: 14 points are 280, and the 200 found below the
    // selection is 10 points.
    EXPECT_EQ(page.format(6, 3).font.size, std::lround(chosen.pointSizeF() * 20));
    EXPECT_EQ(page.format(4, 2).font.bold, chosen.bold());
    EXPECT_EQ(page.format(7, 2).font.size, 200) << "outside the selection";
    database::G().RunModal = nullptr;
}

// Sheet 25 of view E, protected, with "béton" in B3, D8 and, locked, B10; B4 feeds the formula of C4.
class EnvironSheetDialogTest : public PosteEnvironmentTest {
protected:
    // Prepares the page and hands it over with clean flags. Formats come first, then entries, then
    // protection, so that the set-up is not itself subject to the lock it creates.
    sheet::Sheet& openFreeSheet()
    {
        Poste& w = open(test::SmallTree);
        w.Options.SecondEnvirWord |= environment::bits::FirstFreeSheetTab << (25 - environment::FirstFreeSheet);
        clickView(5);
        clickSheet(25);
        sheet::Sheet& page = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(25);
        // This local hides the fixture's open() for the rest of the function, which is possible
        // because the window has been opened already.
        sheet::CellFormat open;
        open.locked = false;
        page.setFormat(sheet::Range{1, 1, 12, 6}, open);
        // A default CellFormat is locked, so B10 becomes the one locked cell inside the open
        // block.
        page.setFormat(sheet::Range::cell(10, 2), sheet::CellFormat{});
        page.setEntry(3, 2, QStringLiteral("Béton armé"));
        page.setEntry(8, 4, QStringLiteral("béton"));
        page.setEntry(10, 2, QStringLiteral("béton"));
        page.setEntry(4, 2, QStringLiteral("10"));
        // setEntry() reads text as a user's entry: "10" becomes a number and this one a formula,
        // giving 20 in C4.
        page.setEntry(4, 3, QStringLiteral("=B4*2"));
        page.setSelection(sheet::Range::cell(1, 1));
        page.setProtected(true);
        w.NeedToSave = false;
        w.RecordEnvironSheet = false;
        return page;
    }
};

// Calls the command once per expected hit, each time with a new dialog, and follows the active
// cell. The search goes on from the last hit row by row and wraps round: B3, D8, B10, then B3
// again. With the case respected, "Béton armé" in B3 is passed over. Locked cells are found as
// well, since finding writes nothing.
TEST_F(EnvironSheetDialogTest, FindSelectsEachCellHoldingTheTextInTurnAndTellsWhenNoneDoes)
{
    sheet::Sheet& page = openFreeSheet();
    Poste& w = *window_;
    EXPECT_TRUE(tool("ID_Rechercher").enabled());
    struct Case {
        QString what;
        bool matchCase;
        std::vector<sheet::CellRef> found; // after each click of Next
    };
    for (const Case& c : {Case{QStringLiteral("béton"), false, {{3, 2}, {8, 4}, {10, 2}, {3, 2}}},
                          Case{QStringLiteral("béton"), true, {{8, 4}, {10, 2}, {8, 4}}},
                          Case{QStringLiteral("acier"), false, {{1, 1}}}}) {
        page.setSelection(sheet::Range::cell(1, 1));
        // A1 is the starting cell and holds no text, so naming it as the first hit stands for "not
        // found" in the table: the selection stays and a box is expected.
        if (c.found.front() == sheet::CellRef{1, 1})
            testsupport::Ui().expectBox(Text(5257));
        // Each search row by row from the cell found before; a fruitless one leaves the dialog open.
        std::vector<sheet::CellRef> seen;
        database::G().RunModal = [&](QDialog& dialog) {
            auto& find = dynamic_cast<sheetcommands::FindDlg&>(dialog);
            find.FindText->setText(c.what);
            find.SearchCombo->setCurrentIndex(0);
            find.MatchCase->setChecked(c.matchCase);
            find.FindButton->click();
            // A hit closes the dialog as accepted. After a fruitless search it is still open and
            // has to be closed by hand.
            if (find.result() != QDialog::Accepted)
                find.CloseButton->click();
        };
        for (size_t i = 0; i < c.found.size(); ++i) {
            w.Find<environment::EnvironmentCommands>()->EFindMnu_Click();
            seen.push_back(page.activeCell());
        }
        EXPECT_EQ(seen, c.found) << c.what.toStdString() << c.matchCase;
        EXPECT_EQ(page.selection().areas.size(), 1u);
        EXPECT_EQ(page.entryText(3, 2), QStringLiteral("Béton armé")) << "find changes nothing";
    }
    EXPECT_FALSE(w.NeedToSave);
}

// Three runs of the same dialog: nothing to replace, replace all, and one replacement on the
// active cell. The marks for saving may appear from the second on, and protection and automatic
// calculation must be on again at the end.
TEST_F(EnvironSheetDialogTest, ReplaceChangesTheUnlockedCellsRecalculatesAndMarksTheEstimate)
{
    sheet::Sheet& page = openFreeSheet();
    Poste& w = *window_;
    EXPECT_TRUE(tool("ID_FindReplace").enabled());
    const auto answer = [&](const QString& what, const QString& with, bool all) {
        // Captured by value, because the handler is called after answer() has returned and its
        // parameters are gone.
        database::G().RunModal = [=](QDialog& dialog) {
            auto& replace = dynamic_cast<sheetcommands::FindReplace&>(dialog);
            replace.Text1->setText(what);
            replace.Text2->setText(with);
            (all ? replace.Command4 : replace.Command3)->click();
            replace.Command2->click();
        };
    };
    // Nothing found: nothing changes and the estimate is not marked.
    testsupport::Ui().expectBox(Text(9768).arg(0));
    answer(QStringLiteral("acier"), QStringLiteral("bois"), true);
    w.Find<environment::EnvironmentCommands>()->FindAndReplace();
    EXPECT_FALSE(w.NeedToSave);

    // Two of the three cells are counted: B3, where part of the text is replaced whatever its
    // case, and D8. B10 holds the word too but is locked.
    testsupport::Ui().expectBox(Text(9768).arg(2));
    answer(QStringLiteral("béton"), QStringLiteral("acier"), true);
    w.Find<environment::EnvironmentCommands>()->FindAndReplace();
    EXPECT_EQ(page.entryText(3, 2), QStringLiteral("acier armé"));
    EXPECT_EQ(page.entryText(8, 4), QStringLiteral("acier"));
    EXPECT_EQ(page.entryText(10, 2), QStringLiteral("béton")) << "a locked cell keeps its content";
    EXPECT_TRUE(page.isProtected());
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_TRUE(w.RecordEnvironSheet);

    // One replacement on the active cell: the workbook calculates again afterwards.
    page.setSelection(sheet::Range::cell(4, 2));
    testsupport::Ui().expectBox(Text(9767)); // no other cell holds it
    answer(QStringLiteral("10"), QStringLiteral("21"), false);
    w.Find<environment::EnvironmentCommands>()->FindAndReplace();
    EXPECT_EQ(page.number(4, 2), 21);
    // C4 holds =B4*2, so 21 in B4 must give 42. A workbook left with its calculation switched off
    // would still show 20.
    EXPECT_EQ(page.number(4, 3), 42);
    EXPECT_TRUE(w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().autoRecalc());
}

TEST_F(EnvironSheetDialogTest, DefinedNamesFeedFormulasAndGoToSelectsThemOrAReference)
{
    sheet::Sheet& page = openFreeSheet();
    Poste& w = *window_;
    sheet::Workbook& book = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook();
    EXPECT_TRUE(tool("ID_Definirunnom").enabled());
    EXPECT_TRUE(tool("ID_Allera").enabled());
    // Define: an invalid name is refused, then "Quantite" names B4 (the selection), then is deleted
    // and defined again; a definition that does not compile is refused.
    page.setSelection(sheet::Range::cell(4, 2));
    // The two boxes come in this order: one for the invalid name "1abc", then one for the
    // definition "=B4+)" that cannot be compiled. The valid steps between them raise none.
    testsupport::Ui().expectBox(Text(9775)).expectBox(Text(9770));
    QStringList listed;
    database::G().RunModal = [&](QDialog& dialog) {
        auto& names = dynamic_cast<sheetcommands::DefineName&>(dialog);
        names.Text1->setText(QStringLiteral("1abc"));
        names.Command1->click();
        names.Text1->setText(QStringLiteral("Quantite"));
        // Define, delete, define again: the second definition works only if the deletion really
        // freed the name. The text fields are not filled again, so the dialog must keep them
        // through the deletion.
        names.Command1->click();
        names.Command2->click();
        names.Command1->click();
        names.Text1->setText(QStringLiteral("Ailleurs"));
        names.Text2->setText(QStringLiteral("=B4+)"));
        names.Command1->click();
        for (int i = 0; i < names.List1->count(); ++i)
            listed << names.List1->item(i)->text();
        names.Command3->click();
    };
    w.EnvironmentView().ENameMnu_Click();
    EXPECT_TRUE(listed.contains(QStringLiteral("Quantite")));
    EXPECT_FALSE(listed.contains(QStringLiteral("Ailleurs")));
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_TRUE(w.RecordEnvironSheet);
    EXPECT_TRUE(w.F1Book1(1)->EnableProtection());
    page.setEntry(6, 2, QStringLiteral("=Quantite*3"));
    // The name stands for B4, which holds 10, so the formula in B6 gives 30.
    EXPECT_EQ(page.number(6, 2), 30);

    // Go To: a name, a reference, then a bad reference and a name of another sheet, which keep
    // the dialog open.
    book.defineName(QStringLiteral("Autre"), QStringLiteral("'%1'!$A$1").arg(book.sheet(1).name()));
    struct Case {
        QString typed;
        sheet::Range selected;
        bool refused;
    };
    // "quantite" in lower case finds the name as defined, since names are compared without regard
    // to case. The two refused cases expect C7:D9, the selection that the case before them left.
    for (const Case& c : {Case{QStringLiteral("quantite"), sheet::Range::cell(4, 2), false},
                          Case{QStringLiteral("C7:D9"), sheet::Range{7, 3, 9, 4}, false},
                          Case{QStringLiteral("ZZ99999999"), sheet::Range{7, 3, 9, 4}, true},
                          Case{QStringLiteral("autre"), sheet::Range{7, 3, 9, 4}, true}}) {
        if (c.refused)
            testsupport::Ui().expectBox(Text(9770));
        // Starts at a value no dialog returns, so a dialog that never opened would fail the
        // comparison below.
        int result = -1;
        database::G().RunModal = [&](QDialog& dialog) {
            auto& go = dynamic_cast<sheetcommands::GotoCell&>(dialog);
            go.Text1->setText(c.typed);
            go.Command1->click();
            // Read before Command2 closes the dialog. A refused entry leaves the result of a
            // dialog still open, which equals Rejected.
            result = go.result();
            if (c.refused)
                go.Command2->click();
        };
        w.NeedToSave = false;
        w.Find<environment::EnvironmentCommands>()->EGotoMnu_Click();
        EXPECT_EQ(page.selection().areas.front(), c.selected) << c.typed.toStdString();
        EXPECT_EQ(result, c.refused ? QDialog::Rejected : QDialog::Accepted) << c.typed.toStdString();
        // Going to a cell moves the selection and must not mark the estimate as changed.
        EXPECT_FALSE(w.NeedToSave);
    }
    EXPECT_NE(book.findName(QStringLiteral("QUANTITE"), nullptr), nullptr);
}

// The dialog shows the flags of the active cell and writes them to the whole selection. With B9
// active and unlocked, confirming unlocks B10 as well, while "hidden", ticked in the dialog, goes
// to both cells and not to B11.
TEST_F(EnvironSheetDialogTest, CellProtectionChangesTheSelectionAndIsRefusedOnTheProgramsCells)
{
    sheet::Sheet& page = openFreeSheet();
    Poste& w = *window_;
    EXPECT_TRUE(tool("ID_Protectiondescellules...").enabled());
    ASSERT_FALSE(page.canEdit(10, 2));
    page.setSelection(sheet::Range{9, 2, 10, 2});
    bool shown = false;
    database::G().RunModal = [&](QDialog& dialog) {
        auto& protection = dynamic_cast<sheetcommands::CellProtection&>(dialog);
        shown = true;
        EXPECT_FALSE(protection.Check1->isChecked()) << "the active cell B9 is unlocked";
        protection.Check2->setChecked(true);
        protection.Command1->click();
    };
    w.EnvironmentView().EProtectMnu_Click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(page.canEdit(10, 2)) << "B10 takes the flags shown for the active cell";
    EXPECT_TRUE(page.format(10, 2).hidden);
    EXPECT_FALSE(page.format(11, 2).hidden) << "outside the selection";
    EXPECT_TRUE(w.F1Book1(1)->EnableProtection());
    EXPECT_TRUE(w.NeedToSave);

    // On the summary page, outside its free cells: refused, no dialog.
    clickSheet(2);
    ASSERT_EQ(w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().currentSheet(), 2);
    sheet::Sheet& summary = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(2);
    summary.setSelection(sheet::Range::cell(8, 2));
    const sheet::CellFormat before = summary.format(8, 2);
    w.NeedToSave = false;
    shown = false;
    testsupport::Ui().expectBox(Text(3162));
    w.EnvironmentView().EProtectMnu_Click();
    EXPECT_FALSE(shown);
    EXPECT_EQ(summary.format(8, 2), before);
    // The estimate is marked even though the command was refused; code that relies on an unchanged
    // flag here would be mistaken.
    EXPECT_TRUE(w.NeedToSave);
}

TEST_F(PosteEnvironmentTest, AlignmentBorderAndFillDialogsFormatTheSelectionAndAreSaved)
{
    const QString path = tasks::test::MakeEstimate(QStringLiteral("Formats"), test::SmallTree);
    Poste& w = open(path);
    w.Options.SecondEnvirWord |= environment::bits::FirstFreeSheetTab << (25 - environment::FirstFreeSheet);
    clickView(5);
    clickSheet(25);
    sheet::Sheet& page = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(25);
    page.setProtected(true);
    page.setSelection(sheet::Range{4, 2, 6, 3});
    // Chooses an entry by the value attached to it, so the test does not depend on the order of
    // the list. The assertion leaves just this lambda; the dialog is then confirmed with its
    // former choice and the later checks fail.
    const auto pick = [](QComboBox* combo, const QVariant& value) {
        const int index = combo->findData(value);
        ASSERT_GE(index, 0) << value.toString().toStdString();
        combo->setCurrentIndex(index);
    };
    // Colours keep red in the low byte: 0x0000FF is pure red, and 0x11FFFF is full red and green
    // with a little blue, a yellow.
    constexpr sheet::Color red = 0x0000FF, yellow = 0x11FFFF;
    bool shown = false;
    database::G().RunModal = [&](QDialog& dialog) {
        shown = true;
        EXPECT_FALSE(page.isProtected()) << "the dialog works with the protection off";
        if (auto* align = dynamic_cast<sheetcommands::CellAlignment*>(&dialog)) {
            pick(align->Combo1, int(sheet::HAlign::Right));
            pick(align->Combo2, int(sheet::VAlign::Top));
            align->Check1->setChecked(true);
            screenshot(dialog, "EnvironAlignment");
            align->Command1->click();
        } else if (auto* border = dynamic_cast<sheetcommands::CellBorder*>(&dialog)) {
            // Entry 0 draws the outline of the selection and entry 4 its bottom edge. Giving them
            // different styles lets the table below tell the two apart.
            pick(border->Combo[0], int(sheet::LineStyle::Thin));
            pick(border->Combo[4], int(sheet::LineStyle::Medium));
            pick(border->Combo6, QVariant::fromValue(red));
            screenshot(dialog, "EnvironBorder");
            border->Command1->click();
        } else if (auto* fill = dynamic_cast<sheetcommands::CellFill*>(&dialog)) {
            pick(fill->Combo1, 1);
            pick(fill->Combo2, QVariant::fromValue(yellow));
            screenshot(dialog, "EnvironFill");
            fill->Command1->click();
        } else {
            // Rejecting an unknown dialog lets the command finish, so the test fails with this
            // message and does not hang.
            ADD_FAILURE() << "unexpected dialog";
            dialog.reject();
        }
    };
    for (void (EnvironmentPart::*command)() :
         {&EnvironmentPart::EAlignMnu_Click, &EnvironmentPart::EBorderMnu_Click, &EnvironmentPart::EFillMnu_Click}) {
        w.NeedToSave = false;
        w.RecordEnvironSheet = false;
        shown = false;
        (w.EnvironmentView().*command)();
        EXPECT_TRUE(shown);
        // Checked per command after the flags were reset, so alignment, border and fill must each
        // mark the estimate for itself.
        EXPECT_TRUE(w.NeedToSave);
        EXPECT_TRUE(w.RecordEnvironSheet);
        EXPECT_TRUE(w.F1Book1(1)->EnableProtection());
    }
    screenshot(*w.F1Book1(1), "EnvironFormatted");
    // A cancelled dialog changes nothing but still marks the estimate.
    const sheet::CellFormat before = page.format(5, 2);
    w.NeedToSave = false;
    database::G().RunModal = [](QDialog& dialog) { dialog.reject(); };
    for (void (EnvironmentPart::*command)() :
         {&EnvironmentPart::EAlignMnu_Click, &EnvironmentPart::EBorderMnu_Click, &EnvironmentPart::EFillMnu_Click})
        (w.EnvironmentView().*command)();
    EXPECT_EQ(page.format(5, 2), before);
    EXPECT_TRUE(w.NeedToSave);
    database::G().RunModal = nullptr;
    ASSERT_TRUE(w.Find<estimatefile::SharingWindow>()->SaveByFileCommand());

    w.Quitting = true;
    startup::ReleaseEstimateSlot(slot_);
    const sheet::Sheet& read = open(path).Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(25);
    struct Case {
        int row, col;
        sheet::LineStyle left, right, top, bottom;
    };
    using sheet::LineStyle;
    // Borders follow the edge of B4:C6 and not the edge of each cell. B4 has left and top, C5 just
    // the right side, and the two cells of row 6 take the medium line at the bottom in place of
    // the thin outline.
    for (const Case& c : {Case{4, 2, LineStyle::Thin, LineStyle::None, LineStyle::Thin, LineStyle::None},
                          Case{5, 3, LineStyle::None, LineStyle::Thin, LineStyle::None, LineStyle::None},
                          Case{6, 2, LineStyle::Thin, LineStyle::None, LineStyle::None, LineStyle::Medium},
                          Case{6, 3, LineStyle::None, LineStyle::Thin, LineStyle::None, LineStyle::Medium}}) {
        const sheet::CellFormat& f = read.format(c.row, c.col);
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        EXPECT_EQ(f.alignment.horizontal, sheet::HAlign::Right);
        EXPECT_EQ(f.alignment.vertical, sheet::VAlign::Top);
        EXPECT_TRUE(f.alignment.wrap);
        EXPECT_EQ(f.fill.pattern, 1);
        EXPECT_EQ(f.fill.foreground, yellow);
        EXPECT_EQ(f.borders.left.style, c.left);
        EXPECT_EQ(f.borders.right.style, c.right);
        EXPECT_EQ(f.borders.top.style, c.top);
        EXPECT_EQ(f.borders.bottom.style, c.bottom);
        // A side without a line has no colour worth comparing, so red is checked on row 6 alone.
        if (c.bottom != LineStyle::None) {
            EXPECT_EQ(f.borders.bottom.color, red);
        }
    }
    // B7 touches the bottom border from below. Its own top side must stay empty, along with fill
    // and alignment.
    const sheet::CellFormat& outside = read.format(7, 2);
    EXPECT_EQ(outside.fill.pattern, 0);
    EXPECT_EQ(outside.alignment.horizontal, sheet::HAlign::General);
    EXPECT_EQ(outside.borders.top.style, LineStyle::None);
}

// The palette is a window of its own and not a modal dialog: the command returns while it is still
// open, and the colour is written after the click. DialogValue7 tells the palette which view it
// serves and DialogValue10 carries the choice back.
TEST_F(EnvironSheetDialogTest, ThePaletteWritesThePickedColourIntoTheSelection)
{
    sheet::Sheet& page = openFreeSheet();
    Poste& w = *window_;
    EXPECT_TRUE(tool("ID_Couleurdecaracteres").enabled());
    page.modifyFormat(sheet::Range::cell(4, 2), [](sheet::CellFormat& f) { f.font.color = 0x008000; });
    page.setSelection(sheet::Range{4, 2, 5, 3});
    const auto palettes = [] {
        QList<sheetcommands::CharColor*> shown;
        // The palette is not handed to the caller, so it is looked up among the application's
        // windows; closed ones are left out by their visibility.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* palette = dynamic_cast<sheetcommands::CharColor*>(top); palette && palette->isVisible())
                shown << palette;
        return shown;
    };
    // Cancelled (closed without a choice): nothing written, no colour chosen.
    w.EnvironmentView().EFontColorMnu_Click();
    ASSERT_EQ(palettes().size(), 1);
    // The estimate is marked and the protection is back as soon as the palette is open, before a
    // colour has been chosen.
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_TRUE(w.RecordEnvironSheet);
    EXPECT_TRUE(w.F1Book1(1)->EnableProtection());
    EXPECT_EQ(startup::G().DialogValue7, sheetcommands::CharColorEnvironMode);
    palettes().front()->close();
    EXPECT_EQ(startup::G().DialogValue10, sheetcommands::NoColorChosen);
    EXPECT_EQ(page.format(4, 2).font.color, 0x008000u);

    // Yellow is written as 0x11FFFF, not the forced-cell fill colour.
    w.EnvironmentView().EFontColorMnu_Click();
    sheetcommands::CharColor* palette = palettes().front();
    screenshot(*palette, "EnvironPalette");
    EXPECT_EQ(palette->ColorX->palette().color(QPalette::Window), QColor(0, 128, 0)) << "the active cell's colour";
    QTest::mouseClick(palette->Color[11], Qt::LeftButton);
    // The palette closes some time after the click, so the test lets the event loop run until none
    // is visible and then looks at the cells.
    EXPECT_TRUE(QTest::qWaitFor([&] { return palettes().isEmpty(); }, 5000));
    EXPECT_EQ(startup::G().DialogValue10, 0x11FFFF);
    // The mode is cleared once the choice is made, so that a later use of the palette does not
    // inherit this view's mode.
    EXPECT_EQ(startup::G().DialogValue7, 0);
    for (const sheet::CellRef at : {sheet::CellRef{4, 2}, sheet::CellRef{5, 3}})
        EXPECT_EQ(page.format(at.row, at.col).font.color, 0x11FFFFu);
    EXPECT_EQ(page.format(6, 2).font.color, sheet::AutoColor) << "outside the selection";
    EXPECT_TRUE(w.F1Book1(1)->EnableProtection());
}

// Draws a check box at B3, a list at D6 and a second list that is cancelled in its definition. The
// cancelled one must be removed from the sheet and leave the estimate unmarked; the other two have
// to come back from the file in the order they were drawn.
TEST_F(PosteEnvironmentTest, CheckBoxesAndListsAreDrawnAtTheSelectionDefinedAndSaved)
{
    const QString path = tasks::test::MakeEstimate(QStringLiteral("Objects"), test::SmallTree);
    Poste& w = open(path);
    w.Options.SecondEnvirWord |= environment::bits::FirstFreeSheetTab << (25 - environment::FirstFreeSheet);
    clickView(5);
    clickSheet(25);
    EXPECT_TRUE(tool("ID_InsertCheckBox").enabled());
    EXPECT_TRUE(tool("ID_InsertListBox").enabled());
    sheet::Sheet& page = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(25);
    page.setProtected(true);
    struct Case {
        startup::SheetObjectParm parm;
        sheet::Range selection;
        int told; // the message's first text
        bool define;
    };
    // Empty until a definition dialog has run. Comparing it with false later therefore also fails
    // when no dialog appeared, which a plain bool would not show.
    std::optional<bool> protectionDuringDefinition;
    for (const Case& c : {Case{startup::InsertCheckBoxParm, sheet::Range{3, 2, 3, 2}, 1558, true},
                          Case{startup::InsertListBoxParm, sheet::Range{6, 4, 9, 5}, 1559, true},
                          Case{startup::InsertListBoxParm, sheet::Range{12, 1, 12, 1}, 1559, false}}) {
        page.setSelection(c.selection);
        w.NeedToSave = false;
        testsupport::Ui().expectBox(Text(c.told) + QStringLiteral("\n\n") + Text(c.told == 1558 ? 5411 : 5412));
        database::G().RunModal = [&](QDialog& dialog) {
            auto& definition = dynamic_cast<sheetcommands::ObjectDefinition&>(dialog);
            protectionDuringDefinition = w.F1Book1(1)->EnableProtection();
            if (!c.define) {
                definition.Command2->click();
                return;
            }
            definition.Text1->setText(QStringLiteral("Option pose"));
            // The lines become the entries of a list: the empty line is dropped and the spaces
            // around "Alu" are cut, which leaves three items.
            definition.Text2->setPlainText(QStringLiteral("Cuivre\n\n Alu \nAcier"));
            screenshot(dialog,
                       c.parm == startup::InsertListBoxParm ? "EnvironListDefinition" : "EnvironCheckDefinition");
            definition.Command1->click();
        };
        w.EnvironmentView().InsertANewChart(c.parm);
        EXPECT_EQ(protectionDuringDefinition, false);
        EXPECT_TRUE(w.F1Book1(1)->EnableProtection());
        EXPECT_EQ(w.NeedToSave, c.define);
    }
    database::G().RunModal = nullptr;
    // Checked before saving, so a cancelled object still on the sheet is noticed here and not
    // first in the reopened file.
    ASSERT_EQ(page.objects().size(), 2u) << "the cancelled list is removed";
    screenshot(*w.F1Book1(1), "EnvironObjects");
    w.RecordEnvironSheet = true;
    ASSERT_TRUE(w.Find<estimatefile::SharingWindow>()->SaveByFileCommand());

    w.Quitting = true;
    startup::ReleaseEstimateSlot(slot_);
    const auto& objects = open(path).Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(25).objects();
    ASSERT_EQ(objects.size(), 2u);
    const sheet::DrawingObject& box = objects[0];
    EXPECT_EQ(box.kind, sheet::DrawingObject::Kind::CheckBox);
    EXPECT_EQ(box.text, QStringLiteral("Option pose"));
    // Positions count columns and rows from 0 at the sheet's corner, so B3, column 2 and row 3,
    // starts at (1, 2), and D6 further down at (3, 5).
    EXPECT_EQ(std::tie(box.x1, box.y1), std::make_tuple(1.0, 2.0)) << "at B3";
    EXPECT_GT(box.x2, box.x1);
    EXPECT_GT(box.y2, box.y1);
    const sheet::DrawingObject& list = objects[1];
    EXPECT_EQ(list.kind, sheet::DrawingObject::Kind::ListBox);
    EXPECT_EQ(list.items, QStringList({QStringLiteral("Cuivre"), QStringLiteral("Alu"), QStringLiteral("Acier")}));
    EXPECT_EQ(std::tie(list.x1, list.y1), std::make_tuple(3.0, 5.0)) << "at D6, the first cell of the selection";
}

// A chart needs two rows and two columns; it is placed at the selection, draws its values,
// takes its title and type from the definition and comes back with the estimate.
TEST_F(PosteEnvironmentTest, AChartOfTheSelectionIsDefinedDrawnAndSaved)
{
    const QString path = tasks::test::MakeEstimate(QStringLiteral("Chart"), test::SmallTree);
    Poste& w = open(path);
    w.Options.SecondEnvirWord |= environment::bits::FirstFreeSheetTab << (25 - environment::FirstFreeSheet);
    clickView(5);
    clickSheet(25);
    EXPECT_TRUE(tool("ID_Chart").enabled());
    sheet::Sheet& page = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(25);
    page.setProtected(true);
    // Two series over four rows: column B rises from 30 to 60 while column C falls from 70 to 40.
    for (int row = 3; row <= 6; ++row) {
        page.setNumber(row, 2, row * 10);
        page.setNumber(row, 3, 100 - row * 10);
    }
    int definitions = 0;
    database::G().RunModal = [&](QDialog& dialog) {
        ++definitions;
        auto& definition = dynamic_cast<sheetcommands::ObjectDefinition&>(dialog);
        EXPECT_FALSE(w.F1Book1(1)->EnableProtection());
        // The handler never runs the dialog, so its controls are not on the screen. isVisibleTo()
        // asks whether they would be visible once the dialog is shown: the type box for a chart,
        // but not the field for list entries.
        EXPECT_TRUE(definition.Combo1->isVisibleTo(&definition));
        EXPECT_FALSE(definition.Text2->isVisibleTo(&definition));
        definition.Text1->setText(QStringLiteral("Main-d'œuvre par lot"));
        definition.Combo1->setCurrentIndex(1);
        screenshot(dialog, "EnvironChartDefinition");
        definition.Command1->click();
    };
    // One row over three columns, then one column over four rows. Both are refused before a
    // definition opens, which is what the count of 0 proves, and the protection must be back on
    // after the refusal.
    for (const sheet::Range line : {sheet::Range{3, 2, 3, 4}, sheet::Range{3, 2, 6, 2}}) {
        page.setSelection(line);
        testsupport::Ui().expectBox(Text(5936));
        w.EnvironmentView().InsertANewChart(startup::InsertChartParm);
        EXPECT_TRUE(page.objects().empty()) << "one row or one column is refused";
        EXPECT_EQ(definitions, 0);
        EXPECT_TRUE(w.F1Book1(1)->EnableProtection());
    }
    page.setSelection(sheet::Range{3, 2, 6, 3});
    w.NeedToSave = false;
    testsupport::Ui().expectBox(Text(5405) + QStringLiteral("\n\n") + Text(5396));
    w.EnvironmentView().InsertANewChart(startup::InsertChartParm);
    EXPECT_EQ(definitions, 1);
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_TRUE(w.F1Book1(1)->EnableProtection());
    database::G().RunModal = nullptr;
    screenshot(*w.F1Book1(1), "EnvironChart");
    w.RecordEnvironSheet = true;
    ASSERT_TRUE(w.Find<estimatefile::SharingWindow>()->SaveByFileCommand());

    w.Quitting = true;
    startup::ReleaseEstimateSlot(slot_);
    const auto& objects = open(path).Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(25).objects();
    ASSERT_EQ(objects.size(), 1u);
    const sheet::DrawingObject& chart = objects[0];
    EXPECT_EQ(chart.kind, sheet::DrawingObject::Kind::Chart);
    EXPECT_EQ(chart.source, (sheet::Range{3, 2, 6, 3}));
    EXPECT_EQ(chart.text, QStringLiteral("Main-d'œuvre par lot"));
    // Entry 1 of the type box, chosen in the handler above, is the line chart.
    EXPECT_EQ(chart.chartType, sheet::DrawingObject::ChartType::Lines);
    EXPECT_EQ(std::tie(chart.x1, chart.y1), std::make_tuple(1.0, 2.0)) << "at B3";
    // The chart starts at 2, the top of row 3, and 2 + 15 = 17.
    EXPECT_EQ(chart.y2, 17.0) << "fifteen rows high";
    EXPECT_GT(chart.x2, chart.x1 + 1);
}

// Uses the plain window with its real pricing part. Entry 3 of the menu is the partial
// recalculation, and the flag goes down because that work is really done; in NoticeWindow it would
// stay up.
TEST_F(PosteEnvironmentTest, TheCalcMenuOfViewERunsThePartialRecalculationAndClearsTheNotice)
{
    Poste& w = open(test::SmallTree);
    clickView(5);
    w.NeedEnvirRefresh = true;
    w.EnvironmentView().EMnuCalcItem_Click(3);
    EXPECT_FALSE(w.NeedEnvirRefresh);
}

// Choosing price mode 2 in the mode box looks at the coefficient cells at once: a flag left
// from before does not survive the change.
TEST_F(PosteEnvironmentTest, ChoosingThePerKindModeLooksAtTheCoefficientCells)
{
    Poste& w = open(test::SmallTree);
    clickView(5);
    ASSERT_NE(w.Options.PVMode, environment::CoefficientPerKind);
    // Set by hand to a state that does not match the workbook, whose coefficient cells hold no
    // such formula. The mode change must look at the cells and correct it, and the freeze tool
    // follows the flag.
    w.Options.CoeffsAreAutoSet = true;
    toolbar::Tool& mode = tool("ID_Mode");
    if (mode.items().isEmpty())
        for (int text : {2433, 2429, 1613})
            mode.addItem(startup::Text(text));
    mode.setListIndex(environment::CoefficientPerKind);
    w.EnvironmentView().ECboModeCheck();
    ASSERT_EQ(w.Options.PVMode, environment::CoefficientPerKind);
    ASSERT_FALSE(environment::CoefficientsAreAutoSet(w.Find<environment::EnvironmentWindow>()->EnvironWorkbook()));
    EXPECT_FALSE(w.Options.CoeffsAreAutoSet);
    EXPECT_FALSE(tool("ID_FreezeCalculatedCoefficients").enabled());
}

// The flag tells whether coefficients per kind come from formulas of the user. The test writes
// such a formula into I4, replaces it by a number, then writes it again outside view E, and
// watches the flag and the freeze tool follow in the first two cases and stay put in the third.
TEST_F(PosteEnvironmentTest, AFormulaTakingAKindCoefficientFromAnotherSheetIsFoundAfterTheRecalculation)
{
    Poste& w = open(test::SmallTree);
    w.Options.PVMode = environment::CoefficientPerKind;
    clickView(5);
    sheet::Workbook& book = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook();
    // The mode was set directly in the options and not through the mode box, so the formulas that
    // belong to it have to be put in by hand.
    environment::ApplyPriceModeFormulas(book, environment::CoefficientPerKind);
    clickSheet(environment::LabourSheet);
    ASSERT_EQ(book.currentSheet(), environment::LabourSheet);
    ASSERT_FALSE(environment::CoefficientsAreAutoSet(book));
    // The sheet name comes from the workbook and is quoted, as a name with spaces or an
    // apostrophe-free translated word would differ from one language to another.
    const QString fromSummary = QStringLiteral("'%1'!C10").arg(book.sheet(environment::SummarySheet).name());
    book.current().setFormula(4, 9, fromSummary);
    book.recalc();
    // The look at the cells is put off until the event loop runs; checked right after recalc(),
    // the flag could still show the old state.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.Options.CoeffsAreAutoSet);
    EXPECT_TRUE(tool("ID_FreezeCalculatedCoefficients").enabled());

    book.current().setNumber(4, 9, 1.2);
    book.recalc();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.Options.CoeffsAreAutoSet);
    EXPECT_FALSE(tool("ID_FreezeCalculatedCoefficients").enabled());
    // Outside view E a recalculation leaves the flag alone.
    clickView(0);
    book.sheet(environment::LabourSheet).setFormula(4, 9, fromSummary);
    book.recalc();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.Options.CoeffsAreAutoSet);
}

// The totals are published to the environment workbook as defined names, but not while the
// estimate sheet is being rewritten: the work waits for the event loop. The names are deleted
// first, so finding them again proves that the rewriting caused it.
TEST_F(PosteEnvironmentTest, WritingTheFirstTaskRowPublishesTheBordereauTotalsAsNames)
{
    Poste& w = open(test::SmallTree);
    w.Prices().LoadEnvironmentWhenNeeded();
    sheet::Workbook& book = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook();
    const int names[] = {1273, 1272, 1693};
    for (int name : names)
        book.deleteName(Text(name));
    w.Tasks().ReindexCurrentFile(0, 0, 0); // the estimate sheet is written again from its first task row
    EXPECT_TRUE(book.nameDefinition(Text(1273)).isEmpty()); // not inside the rewriting
    QCoreApplication::processEvents();
    // No price yet: every total is "not available".
    for (int name : names)
        EXPECT_EQ(book.nameDefinition(Text(name)), QStringLiteral("\"#N/A\"")) << name;
}

// Under Dispatch a row shares in the balance through a weight formula in column L. A coefficient
// typed in J takes the row out: its amount becomes J6*C6, the weight formula goes and the figure
// turns bold. An edit left with Escape must change none of this.
TEST_F(PosteEnvironmentTest, ATypedCoefficientOfPriceModeOneForcesItsRowAndAnAbandonedOneDoesNot)
{
    Poste& w = open(test::SmallTree);
    w.Options.PVMode = environment::Dispatch;
    w.EnvironmentView().GoDirectlyToEnviron(1);
    sheet::Workbook& book = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook();
    environment::ApplyPriceModeFormulas(book, environment::Dispatch);
    const sheet::Sheet& labour = book.sheet(environment::LabourSheet);
    ASSERT_EQ(book.currentSheet(), environment::LabourSheet);
    constexpr int forced = 6, abandoned = 7, coefficient = 10, amount = 11, weight = 12;
    ASSERT_TRUE(labour.hasFormula(forced, weight)); // dispatched rows at first
    // Cleared so that the check after the typing shows that forcing a row marks the overall
    // selling price as out of date.
    w.GlobalPVIsWrong = false;
    type(forced, coefficient, QStringLiteral("1.5"));
    EXPECT_DOUBLE_EQ(labour.number(forced, coefficient), 1.5);
    EXPECT_EQ(labour.formula(forced, amount), QStringLiteral("J6*C6"));
    EXPECT_FALSE(labour.hasFormula(forced, weight));
    EXPECT_TRUE(labour.format(forced, coefficient).font.bold);
    EXPECT_TRUE(w.GlobalPVIsWrong);
    EXPECT_TRUE(labour.hasFormula(abandoned, weight)); // the other rows still balance

    sheet::SheetView* view = w.F1Book1(1);
    view->setRow(abandoned);
    view->setCol(coefficient);
    QTest::keyClicks(view, QStringLiteral("2"));
    // Makes sure the key really opened the editor; otherwise Escape would have nothing to abandon
    // and the checks below would pass for no reason.
    ASSERT_TRUE(view->isEditing());
    QTest::keyClick(view, Qt::Key_Escape);
    // J7 still holds the formula that works out its coefficient, and L7 its weight, so the row
    // goes on balancing beside the forced row 6.
    EXPECT_TRUE(labour.formula(abandoned, coefficient).startsWith(QStringLiteral("IF(C7<>0,")));
    EXPECT_TRUE(labour.hasFormula(abandoned, weight));
    EXPECT_DOUBLE_EQ(labour.number(forced, coefficient), 1.5);
}

// On a cell served by the combo, a letter picks an entry and does not open the editor. Just the
// first letter is compared, because another unit may begin with the same one, and it is typed in
// lower case to show that case does not matter.
TEST_F(PosteEnvironmentTest, ALetterOnACellOfTheCellComboChoosesItsEntry)
{
    Poste& w = open(test::SmallTree);
    w.EnvironmentView().GoDirectlyToEnviron(1);
    sheet::SheetView* view = w.F1Book1(1);
    view->setRow(6);
    view->setCol(environment::UnitNameCol);
    w.EnvironmentView().EnvironF1Book1_SelChange();
    QComboBox& combo = *w.Combo1();
    ASSERT_TRUE(combo.isVisible());
    const int day = combo.findText(Text(3654));
    ASSERT_GT(day, 0);
    const QString typed = Text(3654).left(1).toLower();
    QTest::keyClicks(view, typed);
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(combo.currentText().left(1), typed.toUpper());
}

// Extends the selection from B2 to C3 with the keys, so the handler for a changed selection runs.
// It leaves a SUM over the block in A105 of the currency page, with the sheet named in the
// reference. The two filled cells give 1.5 + 2 = 3.5.
TEST_F(PosteEnvironmentTest, TheSumOfTheSelectionIsWrittenOnTheCurrencyPage)
{
    Poste& w = open(test::SmallTree);
    clickView(5);
    clickSheet(environment::FreeSheet);
    sheet::Workbook& book = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook();
    ASSERT_EQ(book.currentSheet(), environment::FreeSheet);
    sheet::Sheet& free = book.current();
    free.setNumber(2, 2, 1.5);
    free.setNumber(3, 3, 2);
    sheet::SheetView* view = w.F1Book1(1);
    view->setSelection(QStringLiteral("B2"));
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    const sheet::Sheet& currencies = book.sheet(environment::CurrencySheet);
    EXPECT_EQ(currencies.formula(105, 1), QStringLiteral("SUM(%1B2:C3)").arg(environment::SheetReference(free.name())));
    // The handler writes the formula; its value is asked for explicitly before it is read.
    book.recalc();
    EXPECT_DOUBLE_EQ(currencies.number(105, 1), 3.5);
}

// The same entries are given twice, first cancelled and then confirmed, so a difference can come
// from the button alone. The limits belong to the workbook and must survive a save.
TEST_F(PosteEnvironmentTest, IterationLimitsAreSetOnTheEnvironmentWorkbookAndSaved)
{
    const QString path = tasks::test::MakeEstimate(QStringLiteral("Iter"), test::SmallTree);
    Poste& w = open(path);
    clickView(5);
    sheet::Workbook& book = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook();
    const int iterations = book.maxIterations();
    const double change = book.maxChange();
    const auto answer = [](bool confirm) {
        // The handler keeps its own copy of the choice, since it runs after answer() has returned.
        database::G().RunModal = [confirm](QDialog& dialog) {
            auto& iterate = static_cast<calc::Iterate&>(dialog);
            iterate.Text1->setText(QStringLiteral("250"));
            iterate.Text2->setText(QStringLiteral("0.05"));
            (confirm ? iterate.Command1 : iterate.Command2)->click();
        };
    };
    w.NeedToSave = false;
    answer(false);
    w.Find<environment::EnvironmentCommands>()->DefineIterations();
    // Compared with the values read at the start, not with fixed numbers, so the test holds for
    // whatever limits a new workbook has.
    EXPECT_EQ(book.maxIterations(), iterations);
    EXPECT_DOUBLE_EQ(book.maxChange(), change);
    EXPECT_FALSE(w.NeedToSave);

    answer(true);
    w.Find<environment::EnvironmentCommands>()->DefineIterations();
    database::G().RunModal = nullptr;
    EXPECT_TRUE(book.iterationEnabled());
    EXPECT_EQ(book.maxIterations(), 250);
    EXPECT_DOUBLE_EQ(book.maxChange(), 0.05);
    EXPECT_TRUE(w.NeedToSave);
    ASSERT_TRUE(w.Find<estimatefile::SharingWindow>()->SaveByFileCommand());

    w.Quitting = true;
    startup::ReleaseEstimateSlot(slot_);
    const sheet::Workbook& read = open(path).Find<environment::EnvironmentWindow>()->EnvironWorkbook();
    EXPECT_EQ(read.maxIterations(), 250);
    EXPECT_DOUBLE_EQ(read.maxChange(), 0.05);
}

// The repair takes formats from the master and leaves content alone: the text in B5 stays while
// its fill returns from the test's colour to light orange. UnloadIsOver is raised beforehand to
// see that the command takes it down.
TEST_F(PosteEnvironmentTest, RepairCopiesTheMastersFormatsOnly)
{
    Poste& w = open(test::SmallTree);
    w.MenuStrip(QStringLiteral("E"));
    sheet::Sheet& supply = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(environment::SupplySheet);
    supply.setText(5, 2, QStringLiteral("Câbles"));
    supply.modifyFormat(sheet::Range::cell(5, 2), [](sheet::CellFormat& f) { f.fill = {1, 0xFF, 0xFF}; });
    w.UnloadIsOver = true;
    w.EnvironmentView().RepairEnvironFromMaster();
    EXPECT_EQ(supply.text(5, 2), QStringLiteral("Câbles"));
    EXPECT_EQ(supply.format(5, 2).fill.foreground, environment::LightOrange);
    EXPECT_TRUE(w.RecordEnvironSheet);
    EXPECT_FALSE(w.UnloadIsOver);
}

// Hours per unit follow the rate's unit; a currency's rate gives its inverse and a
// typed inverse its rate; a bad code is refused and the cell keeps its value.
TEST_F(PosteEnvironmentTest, TypedHoursAndCurrencyRatesAreCheckedBeforeTheyAreStored)
{
    Poste& w = open(test::SmallTree);
    clickView(5);
    sheet::Workbook& book = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook();
    clickSheet(environment::LabourSheet);
    const sheet::Sheet& rates = book.sheet(environment::LabourSheet);
    type(5, environment::RateNameCol, QStringLiteral("Monteur"));
    type(5, environment::RateValueCol, QStringLiteral("42"));
    // The unit is written straight to the cell, which does not convert the hours. The first entry
    // below therefore already runs against the day's rule.
    book.sheet(environment::LabourSheet).setText(5, environment::UnitNameCol, Text(3654)); // the day
    struct Case {
        const char* typed;
        double kept;
        int message;
    };
    // The day accepts 24 and 8 but refuses 0.5 and 24.5. A refused entry puts back the day's
    // default of 7 and not the value before it: after 24 was accepted, "24,5" leaves 7. The stored
    // record must agree with the cell in the four cases.
    const Case cases[] = {{"0.5", 7, 4291}, {"24", 24, 0}, {"24,5", 7, 4291}, {"8", 8, 0}};
    for (const Case& c : cases) {
        if (c.message)
            testsupport::Ui().expectBox(Text(c.message));
        type(5, environment::UnitsPerHourCol, QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(rates.number(5, environment::UnitsPerHourCol), c.kept) << c.typed;
        EXPECT_DOUBLE_EQ(rateField("UnitPerHour", 1).toDouble(), c.kept) << c.typed;
    }
    // The minute unit keeps 1/60 whatever is typed.
    book.sheet(environment::LabourSheet).setText(5, environment::UnitNameCol, Text(4671));
    testsupport::Ui().expectBox(Text(4293));
    type(5, environment::UnitsPerHourCol, QStringLiteral("0.02"));
    // The entry 0.02 is near 1/60, about 0.0167, but far outside the tolerance, so an accepted
    // value would be noticed.
    EXPECT_NEAR(rates.number(5, environment::UnitsPerHourCol), 1.0 / 60, 1e-12);
    // A formula is refused.
    testsupport::Ui().expectBox(Text(3320));
    type(5, environment::UnitsPerHourCol, QStringLiteral("=2*3"));
    EXPECT_NEAR(rates.number(5, environment::UnitsPerHourCol), 1.0 / 60, 1e-12);

    clickSheet(environment::CurrencySheet);
    const sheet::Sheet& currencies = book.sheet(environment::CurrencySheet);
    type(6, environment::CurrencyCodeCol, QStringLiteral("chf"));
    // Codes are turned into capitals on entry, which the comparison with "usd" further down relies
    // on.
    EXPECT_EQ(currencies.text(6, environment::CurrencyCodeCol), QStringLiteral("CHF"));
    type(6, environment::CurrencyRateCol, QStringLiteral("2"));
    // The two columns are kept as reciprocals: a rate of 2 gives an inverse of 0.5, and an inverse
    // of 4 typed later gives a rate of 0.25.
    EXPECT_DOUBLE_EQ(currencies.number(6, environment::CurrencyInverseCol), 0.5);
    auto storedRate = [&w] {
        dao::Recordset r = w.WPRObject.OpenRecordset(
            QStringLiteral("SELECT KMoneyVersusBasis FROM CurrencyTable WHERE LineNumberDouble = 2"), {},
            dao::dbOpenSnapshot);
        return r(0).Value().toDouble();
    };
    EXPECT_DOUBLE_EQ(storedRate(), 2);
    type(6, environment::CurrencyInverseCol, QStringLiteral("4"));
    EXPECT_DOUBLE_EQ(currencies.number(6, environment::CurrencyRateCol), 0.25);
    EXPECT_DOUBLE_EQ(currencies.number(6, environment::CurrencyInverseCol), 4);
    EXPECT_DOUBLE_EQ(storedRate(), 0.25);
    // Codes of two or four letters, and a code another currency has, are refused.
    testsupport::Ui().expectBox(Text(3911));
    type(6, environment::CurrencyCodeCol, QStringLiteral("CH"));
    testsupport::Ui().expectBox(Text(3911));
    type(6, environment::CurrencyCodeCol, QStringLiteral("CHFR"));
    // Accepted on row 7 without a box, so that the same code in small letters on row 6 is a
    // duplicate to refuse.
    type(7, environment::CurrencyCodeCol, QStringLiteral("USD"));
    testsupport::Ui().expectBox(Text(3909) + QStringLiteral(" USD ") + Text(2715));
    type(6, environment::CurrencyCodeCol, QStringLiteral("usd"));
    EXPECT_EQ(currencies.text(6, environment::CurrencyCodeCol), QStringLiteral("CHF"));
    // A refused code must not leave the editor open, or the next keys would go into the old cell.
    EXPECT_FALSE(w.F1Book1(1)->isEditing());
}

// A supply kind's discount, after the user's Yes, becomes the price coefficient of the
// kind's minute lines, bound as a value; No or a discount out of range change nothing.
TEST_F(PosteEnvironmentTest, TypedKindDiscountUpdatesTheKindsMinuteLinesAfterYes)
{
    const QString path = tasks::test::MakeEstimate(QStringLiteral("Discount"), test::SmallTree);
    {
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        db.Execute(QStringLiteral("DELETE FROM Minute"));
        for (const auto& [line, kind] : {std::pair{1, 3}, std::pair{2, 4}})
            db.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, SupplyKind, CoeffOnPrice, "
                                      "Description, Unit, TimeUnit, Supplier, Reference, Familly, UserDefinedField, "
                                      "DatabaseSource, FreeField, IndexForWholeMinute) VALUES ('0101010000000000', "
                                      "?, ?, 1, '', '', '', '', '', '', '', '', '', 0)"),
                       {line, kind});
        // Closed before the window opens the same file.
        db.Close();
    }
    startup::G().DecimalSeparator = QStringLiteral(",");
    Poste& w = open(path);
    clickView(5);
    clickSheet(environment::SupplySheet);
    auto coefficient = [&w](int line) {
        dao::Recordset r = w.WPRObject.OpenRecordset(
            QStringLiteral("SELECT CoeffOnPrice FROM Minute WHERE LineNumber = ?"), {line}, dao::dbOpenSnapshot);
        return r(0).Value().toDouble();
    };
    // Kinds begin one row below the four heading rows, so kind n stands on row n + 4.
    const int row = 3 + 4; // kind 3
    sheet::Sheet& kinds = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(environment::SupplySheet);
    kinds.setNumber(row, 1, 3);
    const QString before = kinds.text(row, 6);
    testsupport::Ui().expectBox(Text(4395));
    type(row, 6, QStringLiteral("90.0001"));
    testsupport::Ui().expectBox(Text(4395));
    type(row, 6, QStringLiteral("-400.5"));
    testsupport::Ui().expectBox(Text(5831), ui::vbNo);
    type(row, 6, QStringLiteral("10"));
    // Three entries have been turned down by now, two by their size and one by the answer No; cell
    // and coefficient must both be as before.
    EXPECT_EQ(kinds.text(row, 6), before);
    EXPECT_DOUBLE_EQ(coefficient(1), 1);

    // While the lines are rewritten the window is covered by its panel telling so.
    QWidget& panel = *static_cast<startup::EstimateWindowBase&>(w).SSPanel5();
    std::optional<QString> coverCaption;
    bool windowsDisabled = false;
    // The panel appears and disappears while the Return key is being handled, so nothing could be
    // seen after type() returns. The watch notes its caption and the disabled windows at the
    // moment it is shown.
    const ShowWatch shown(panel, [&] {
        coverCaption = qobject_cast<QLabel*>(&panel)->text();
        windowsDisabled = startup::G().WindowsDisabled;
    });
    testsupport::Ui().expectBox(Text(5831), ui::vbYes);
    type(row, 6, QStringLiteral("10,5"));
    EXPECT_EQ(coverCaption, Text(875));
    EXPECT_TRUE(windowsDisabled);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(startup::G().WindowsDisabled);
    // The question gives the coefficient in the program's form.
    EXPECT_TRUE(testsupport::Ui().shownBoxes().back().prompt.contains(QStringLiteral(" 0,8950\r")));
    EXPECT_NEAR(coefficient(1), 0.895, 1e-9);
    EXPECT_DOUBLE_EQ(coefficient(2), 1);
    EXPECT_NEAR(kinds.number(row, 6), 0.105, 1e-9);
    screenshot(w, "EnvironSupplyKinds");
    // The rewriting of the lines must have closed its transaction, or later changes would hang on
    // it.
    EXPECT_EQ(w.MyWorkspace.TransactionLevel(), 0);
}

// A selection on a summary page keeps the shape its page allows in the price mode;
// check and list boxes drawn without a name on a free page get distinct names.
TEST_F(PosteEnvironmentTest, SelectionKeepsItsPagesShapeAndUnnamedBoxesGetNames)
{
    Poste& w = open(test::SmallTree);
    clickView(5);
    sheet::SheetView* view = w.F1Book1(1);
    clickSheet(environment::SupplySheet);
    sheet::Sheet& kinds = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(environment::SupplySheet);
    struct Case {
        int pvMode;
        Qt::Key key;
        const char* kept;
    };
    // The selection starts at G10 and is extended by one cell. In mode 0 it falls back to the
    // single cell, in modes 1 and 2 it may grow downwards, and in mode 1 it may not grow sideways.
    const Case cases[] = {{0, Qt::Key_Down, "G10"},
                          {1, Qt::Key_Down, "G10:G11"},
                          {1, Qt::Key_Right, "G10"},
                          {2, Qt::Key_Down, "G10:G11"}};
    for (const Case& c : cases) {
        w.Options.PVMode = qint16(c.pvMode);
        view->setSelection(QStringLiteral("G10"));
        QTest::keyClick(view, c.key, Qt::ShiftModifier);
        EXPECT_EQ(kinds.selectionText(), QLatin1String(c.kept)) << c.pvMode;
    }

    w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().setCurrentSheet(environment::FreeSheet);
    sheet::Sheet& free = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(environment::FreeSheet);
    std::vector<int> ids;
    for (const auto kind : {sheet::DrawingObject::Kind::CheckBox, sheet::DrawingObject::Kind::ListBox,
                            sheet::DrawingObject::Kind::Rectangle}) {
        sheet::DrawingObject box;
        box.kind = kind;
        ids.push_back(free.addObject(box));
        // Emptied after the object is on the sheet, so that the three start without a name
        // whatever addObject() gave them.
        free.object(ids.back())->name.clear();
    }
    view->setSelection(QStringLiteral("B2"));
    // Moving the selection is what triggers the naming; the objects are not touched directly.
    QTest::keyClick(view, Qt::Key_Down);
    const QRegularExpression named(QStringLiteral("^A\\d{7}$"));
    EXPECT_TRUE(named.match(free.object(ids[0])->name).hasMatch()) << qPrintable(free.object(ids[0])->name);
    EXPECT_TRUE(named.match(free.object(ids[1])->name).hasMatch());
    EXPECT_NE(free.object(ids[0])->name, free.object(ids[1])->name);
    // A rectangle takes no part in the naming, which is meant for check boxes and lists alone.
    EXPECT_TRUE(free.object(ids[2])->name.isEmpty());
}

// The tools follow the kind of page: the summary pages and user-column pages take no
// structure or format tools, the free pages take them unless locked; the page's tools
// are set once per page, the selection's at every change.
TEST_F(PosteEnvironmentTest, TheToolsFollowTheKindOfPageAndItsLock)
{
    Poste& w = open(test::SmallTree);
    auto& defs = startup::G().Estimates.ViewColumnDefs[std::size_t(slot_)];
    // A user column that names sheet 25 as its summary turns this free page into a user-column
    // page, with fewer tools than a free one.
    defs[40].SummarySheet = 25;
    w.Options.SecondEnvirWord |= environment::bits::FirstFreeSheetTab << (25 - environment::FirstFreeSheet);
    // Entries from 50 to 150 in steps of 5, so 100 % has index (100 - 50) / 5 = 10, the one
    // checked below.
    for (int zoom = 50; zoom <= 150; zoom += 5)
        tool("ID_Zoom").addItem(QStringLiteral("%1 %").arg(zoom));
    clickView(5);
    // An odd zoom on the labour page, to see that entering it brings the zoom back to 100.
    w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(environment::LabourSheet).setZoom(75);
    sheet::SheetView* view = w.F1Book1(1);
    // Sets B5 and steps down with a key, because a real move of the selection is what updates the
    // tools; a new page alone is not relied on.
    const auto moveOn = [&] {
        view->setSelection(QStringLiteral("B5"));
        QTest::keyClick(view, Qt::Key_Down);
    };
    struct Case {
        int page;
        bool format, structure, protection, search, freePage;
    };
    // The labour page offers none of the tools and sheet 25 just cell protection. SummarySheet is
    // treated like the free page here and has the full set.
    const Case cases[] = {{environment::LabourSheet, false, false, false, false, false},
                          {environment::FreeSheet, true, true, true, true, true},
                          {25, false, false, true, false, false},
                          {environment::SummarySheet, true, true, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        clickSheet(c.page);
        ASSERT_EQ(w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().currentSheet(), c.page);
        moveOn();
        EXPECT_EQ(tool("ID_Police").enabled(), c.format);
        EXPECT_EQ(tool("ID_Zoom").enabled(), c.format);
        EXPECT_EQ(tool("ID_EffacerToutENV").enabled(), c.structure);
        EXPECT_EQ(tool("ID_Protectiondescellules...").enabled(), c.protection);
        EXPECT_EQ(tool("ID_FindReplace").visible(), c.search);
        EXPECT_EQ(tool("ID_Bordure").enabled(), c.freePage);
        EXPECT_EQ(tool("ID_InsertCheckBox").enabled(), c.freePage);
        const sheet::Sheet& page = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().current();
        EXPECT_TRUE(page.showRowHeaders() && page.showColHeaders());
        if (!c.format) {
            EXPECT_EQ(page.zoom(), 100);
            EXPECT_FALSE(page.showGrid());
            EXPECT_EQ(tool("ID_Zoom").listIndex(), 10);
        }
    }

    // The labour page: its footer and its first three columns' widths.
    w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(environment::LabourSheet).setColWidth(1, 3, 300);
    clickSheet(environment::LabourSheet);
    moveOn();
    const sheet::Sheet& labour =
        w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(environment::LabourSheet);
    EXPECT_EQ(labour.pageSetup().footer, QStringLiteral("&08 &B &C      &F%1&D &T").arg(QString(20, QLatin1Char(' '))));
    // Columns 1 and 3 return to the page's own widths while column 2 keeps the 300 it was given,
    // so a user's width for that column survives.
    EXPECT_EQ(labour.colWidth(1), 750);
    EXPECT_EQ(labour.colWidth(2), 300); // kept at 300
    EXPECT_EQ(labour.colWidth(3), 1300);

    // Sheet 1 locked by another user: no structure, protection or search tools.
    w.Options.EnvironIsLocked = true;
    // The X in first place locks sheet 1, the free page clicked next. Fonts stay available under
    // the lock, while structure, protection, borders and the search tool go.
    w.Options.SharedLockEnvironString = QStringLiteral("X");
    clickSheet(environment::FreeSheet);
    moveOn();
    EXPECT_FALSE(tool("ID_EffacerToutENV").enabled());
    EXPECT_FALSE(tool("ID_Protectiondescellules...").enabled());
    EXPECT_FALSE(tool("ID_FindReplace").visible());
    EXPECT_FALSE(tool("ID_Bordure").enabled());
    EXPECT_TRUE(tool("ID_Police").enabled());
    w.Options.EnvironIsLocked = false;

    // A sheet without a tab gives way to the tab's sheet.
    w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().setCurrentSheet(30);
    moveOn();
    // The selected tab wins: it still belongs to the free page, so the next move of the selection
    // returns the workbook there from sheet 30.
    EXPECT_EQ(w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().currentSheet(), environment::FreeSheet);
}

// Delete puts a cleared cell's default back: the unit's hours, a currency emptied
// with its rates, never the base currency.
TEST_F(PosteEnvironmentTest, DeleteOnAnEnvironmentCellPutsItsDefaultBack)
{
    Poste& w = open(test::SmallTree);
    clickView(5);
    sheet::Workbook& book = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook();
    sheet::SheetView* view = w.F1Book1(1);
    clickSheet(environment::LabourSheet);
    const sheet::Sheet& rates = book.sheet(environment::LabourSheet);
    type(5, environment::RateNameCol, QStringLiteral("Monteur"));
    type(5, environment::RateValueCol, QStringLiteral("42"));
    book.sheet(environment::LabourSheet).setText(5, environment::UnitNameCol, Text(4671)); // the minute
    // V5 is the cell of the hours per unit. Delete must not leave it empty, since the base rate is
    // worked out from it; the unit is the minute, so 1/60 is put back, in the record too.
    view->setSelection(QStringLiteral("V5"));
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_NEAR(rates.number(5, environment::UnitsPerHourCol), 1.0 / 60, 1e-12);
    EXPECT_NEAR(rateField("UnitPerHour", 1).toDouble(), 1.0 / 60, 1e-12);

    clickSheet(environment::CurrencySheet);
    const sheet::Sheet& currencies = book.sheet(environment::CurrencySheet);
    type(6, environment::CurrencyCodeCol, QStringLiteral("CHF"));
    type(6, environment::CurrencyRateCol, QStringLiteral("2"));
    // B6 is the currency's code. Clearing it must take the rate 2 and its inverse 0.5 along, or
    // rates without a currency would remain.
    view->setSelection(QStringLiteral("B6"));
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(currencies.text(6, environment::CurrencyCodeCol), QString());
    EXPECT_EQ(currencies.number(6, environment::CurrencyRateCol), 0);
    EXPECT_EQ(currencies.number(6, environment::CurrencyInverseCol), 0);
    // The base currency's code stays, with its rates 1 and 1.
    int masterRow = 0;
    for (int row = 5; row <= 103 && masterRow == 0; ++row)
        if (currencies.text(row, environment::CurrencyCodeCol).compare(w.Options.MasterMoney, Qt::CaseInsensitive) == 0)
            masterRow = row;
    // The search above stops at the first row carrying the base currency's code. Without such a
    // row the test ends here, since the Delete below would act on B0.
    ASSERT_GT(masterRow, 0);
    view->setSelection(QStringLiteral("B%1").arg(masterRow));
    testsupport::Ui().expectBox(Text(3495));
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(currencies.text(masterRow, environment::CurrencyCodeCol), w.Options.MasterMoney.toUpper());
    EXPECT_EQ(currencies.number(masterRow, environment::CurrencyRateCol), 1);
}

// Takes the whole environment of one estimate into another and checks three things: the content of
// a free sheet, the tabs that go with it, and that the target keeps both after its own save. The
// source is closed in an inner block first, so that its window and references are gone before the
// target opens.
TEST_F(PosteEnvironmentTest, AnotherEstimatesEnvironmentIsLoadedShownAndSaved)
{
    const QString source = tasks::test::MakeEstimate(QStringLiteral("Source"), test::SmallTree);
    {
        Poste& w = open(source);
        w.MenuStrip(QStringLiteral("E"));
        w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(25).setText(
            1, 1, QStringLiteral("venue d'ailleurs"));
        w.Options.SecondEnvirWord = 0x20; // the tab of free sheet 20 shown
        w.UnloadIsOver = false;
        // Flags the environment for saving by hand, as the text above was written straight to the
        // cell.
        w.RecordEnvironSheet = true;
        static_cast<startup::EstimateWindowBase&>(w).SetNeedToSave();
        ASSERT_TRUE(w.Find<estimatefile::SharingWindow>()->SaveByFileCommand());
        w.Quitting = true;
        startup::ReleaseEstimateSlot(slot_);
    }
    const QString path = tasks::test::MakeEstimate(QStringLiteral("Cible"), test::SmallTree);
    Poste& w = open(path);
    w.MenuStrip(QStringLiteral("E"));
    clickSheet(environment::LabourSheet);
    w.NeedToSave = false;
    // Answers the file choice of the command with the source path; the empty pending list
    // afterwards shows that the question was really asked.
    testsupport::Ui().expectOpenFiles({source});
    w.Find<environment::EnvironmentCommands>()->LoadEnvironFromEstimate();
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(25).text(1, 1),
              QStringLiteral("venue d'ailleurs"));
    bool tab20 = false;
    // Looks for the tab by its data, as its position depends on which other tabs are shown. It
    // appears because the tab bits came over with the workbook.
    for (int i = 0; i < w.EnvironmentView().EnvironTabs()->count(); ++i)
        tab20 = tab20 || w.EnvironmentView().EnvironTabs()->tabData(i).toString() == QStringLiteral("A20");
    EXPECT_TRUE(tab20);
    EXPECT_TRUE(w.NeedToSave);
    // The view must be usable again when the load is over.
    EXPECT_TRUE(w.F1Book1(1)->isEnabled());
    ASSERT_TRUE(w.Find<estimatefile::SharingWindow>()->SaveByFileCommand());

    w.Quitting = true;
    startup::ReleaseEstimateSlot(slot_);
    // Opening the target once more shows that the environment was written to its own file and was
    // not just held in the window.
    Poste& again = open(path);
    again.MenuStrip(QStringLiteral("E"));
    EXPECT_EQ(again.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(25).text(1, 1),
              QStringLiteral("venue d'ailleurs"));
}

} // namespace
} // namespace estimatewindow
