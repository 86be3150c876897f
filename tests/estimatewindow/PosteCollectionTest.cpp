// The global collection through the estimate window's recalculation commands:
// the summary pages of the environment workbook after a global recalculation,
// a stopped one, and a partial one from view E's refresh notice.
#include "PosteFixture.h"

#include "../estimate/calc/CalcFixture.h"
#include "estimate/environment/SheetMap.h"
#include "platform/sheet/Workbook.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace estimatewindow::test {
namespace {

using calc::test::AddHeader;
using calc::test::AddLine;
using startup::Text;
using tasks::test::TaskSpec;

// Leaf 2 hangs directly under the root, beside chapter 1, so the collection meets leaves on two
// levels.
const QString CollectChapter = QStringLiteral("0101000000000000");
const QString CollectLeaf1 = QStringLiteral("0101010000000000");
const QString CollectLeaf2 = QStringLiteral("0101020000000000");
const QString CollectLeaf3 = QStringLiteral("0102000000000000");

// Root; chapter 1 with leaves 1.1 and 1.2 (quantity 2); leaf 2 (quantity 3).
const std::vector<TaskSpec> CollectTree = {
    {tasks::RootKey, 0, QStringLiteral("ALL")}, {CollectChapter, 1, QStringLiteral("1")},
    {CollectLeaf1, 2, QStringLiteral("1.1")},   {CollectLeaf2, 3, QStringLiteral("1.2"), 2},
    {CollectLeaf3, 4, QStringLiteral("2"), 3},
};

// Runs the Recalcul window in the test's loop; presses Stop on request once the run is under way.
class CollectPoste : public Poste {
public:
    // The delay is set to zero so that the run doesn't wait, and the modal runner is replaced so
    // that the Recalcul window is driven by the test. Stop is read when a run begins, so a test
    // can change it between two runs of the same window.
    CollectPoste()
    {
        Prices().RecalculDelay = 0;
        Prices().ModalRunner = [this](QDialog& dialog) { RunModal(dialog); };
    }
    void RunModal(QDialog& dialog) { calc::test::RunRecalcul(dialog, Stop); }
    bool Stop = false;
};

// Expected totals are not written down as constants for the most part: direct() computes them by
// SQL from the stored minute lines, and the tests compare them with the cells that the collection
// filled.
class PosteCollectionTest : public PosteFixture {
protected:
    // The fixture's open() gets its window from here, which is what makes the cast to CollectPoste
    // in openCollected valid.
    Poste* makeWindow() override { return new CollectPoste; }
    CollectPoste& openCollected()
    {
        const QString path = tasks::test::MakeEstimate(QStringLiteral("Collect"), CollectTree);
        {
            dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
            for (const QString& key : {CollectLeaf1, CollectLeaf2, CollectLeaf3})
                AddHeader(db, key);
            // After key and line number come the quantity, unit price, discount in percent,
            // currency, supply kind, hours per unit and time kind. The line of 1.2 with 1.5 at
            // 12.34, less 5 percent, in currency 2 thus gives 17.5845 for one unit of the task.
            AddLine(db, {CollectLeaf1, 1, 3, 10, 10, 0, 1, 0.5, 1, 0});
            AddLine(db, {CollectLeaf1, 2, 2, 100, 0, 2, 3, 0, 0, 0});
            AddLine(db, {CollectLeaf2, 1, 4, 0, 0, 0, 0, 2, 2, 0});
            AddLine(db, {CollectLeaf2, 2, 1.5, 12.34, 5, 2, 1, 0, 0, 0});
            AddLine(db, {CollectLeaf3, 1, 10, 3.5, 0, 0, 1, 0, 0, 0});
            AddLine(db, {CollectLeaf3, 2, 1, 8, 0, 0, 3, 1, 1, 0});
            const auto name = [&](const QString& key, int line, const char* supplier, const char* family) {
                db.Execute(QStringLiteral("UPDATE Minute SET Supplier = ?, Familly = ? WHERE TaskIndex = ? AND "
                                          "LineNumber = ?"),
                           {QString::fromUtf8(supplier), QString::fromUtf8(family), key, line});
            };
            // The same supplier is written in two ways, here and on a line of 1.2, to show that
            // case doesn't split a total. The lines not named here have no supplier and are summed
            // on a row of their own.
            name(CollectLeaf1, 1, "Paint & Co-op", "Peinture");
            name(CollectLeaf1, 2, "Acme", "");
            name(CollectLeaf2, 2, "paint & co-op", "Peinture");
            name(CollectLeaf3, 2, "Acme", "Cables");
            db.Close();
        }
        auto& w = static_cast<CollectPoste&>(open(path));
        w.Options.PVMode = 0;
        // Assigned and not added, so any other option bit the estimate came with is cleared.
        w.Options.EnvirWord = 0x1 | 0x2; // totals by supplier and by family
        // Only the rate tables of this context are used, which is why it can be made on a database
        // that isn't open.
        const calc::CalcContext fixture = calc::test::MakeCalcContext(dao::Database());
        auto& e = startup::G().Estimates;
        const auto s = std::size_t(slot_);
        e.CurrencyRates[s] = fixture.Tables.CurrencyRates;
        e.CurrencyCodes[s][2] = QStringLiteral("USD");
        e.HoursRateUnitsPerHour[s] = fixture.Tables.HoursRateUnitsPerHour;
        e.HoursRateBaseValues[s] = e.HoursRateValues[s] = fixture.Tables.HoursRateBaseValues;
        // The rates go into the labour sheet as well as the tables, so that both sources agree
        // whichever is read: kind 1 on the first numbered row, kind 2 on the next.
        sheet::Sheet& labour =
            w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(environment::LabourSheet);
        for (const int kind : {1, 2}) {
            const int row = environment::FirstNumberedRow + kind - 1;
            labour.setNumber(row, environment::RateValueCol, e.HoursRateValues[s][std::size_t(kind)]);
            labour.setNumber(row, environment::BaseRateCol, e.HoursRateValues[s][std::size_t(kind)]);
        }
        // The prices start out marked as wrong, so a cleared mark afterwards proves that a
        // recalculation ran to its end.
        startup::SetGlobalPVIsWrong(w, true);
        return w;
    }
    // IQ x `field` over the costed lines (those whose `by` is `value`), read from the estimate's tables.
    double direct(const char* field, const char* by = nullptr, const QVariant& value = {})
    {
        QString sql = QStringLiteral("SELECT SUM(w.WPRInternalQuantity * m.%1) FROM Minute m JOIN WordProc w ON "
                                     "w.WPRIndex = m.TaskIndex WHERE m.LineNumber BETWEEN 1 AND 9999 AND "
                                     "m.Quantity <> 0")
                          .arg(QLatin1String(field));
        QVariantList values;
        if (by) {
            // The comparison ignores case, so both spellings of a supplier fall into one sum, as
            // on the summary page.
            sql += QStringLiteral(" AND m.%1 = ? COLLATE NOCASE").arg(QLatin1String(by));
            values << value;
        }
        // A sum without GROUP BY yields one row even when no line matches; it is then null and
        // reads as 0. A kind nobody uses can be compared in the same way as the others.
        dao::Recordset r = window_->WPRObject.OpenRecordset(sql, values);
        return r(0).Value().toDouble();
    }
    sheet::Sheet& page(int number)
    {
        return (*window_).Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(number);
    }
};

TEST_F(PosteCollectionTest, GlobalRecalculationFillsTheSummaryPagesWithTheMinuteTotals)
{
    CollectPoste& w = openCollected();
    w.Prices().MnuCalcItem_Click(5);
    // The run must have finished before the pages are worth comparing, so the test stops here
    // otherwise.
    ASSERT_FALSE(w.GlobalPVIsWrong);

    sheet::Sheet& supply = page(environment::SupplySheet);
    sheet::Sheet& labour = page(environment::LabourSheet);
    for (int kind : {0, 1, 2, 3}) {
        SCOPED_TRACE(kind);
        const int row = environment::FirstKindRow + kind;
        EXPECT_NEAR(supply.number(row, 3), direct("TotalSupply", "SupplyKind", kind), 1e-6);
        EXPECT_NEAR(labour.number(row, 3), direct("TotalAmountForTime", "TimeKind", kind), 1e-6);
    }
    // Row 5 is kind 1. Without this check, a page left empty and a query that found nothing would
    // agree on 0.
    EXPECT_GT(supply.number(5, 3), 0);
    EXPECT_FALSE(supply.rowHidden(7));             // kind 3 used
    EXPECT_TRUE(supply.rowHidden(6));              // kind 2 not
    EXPECT_NEAR(labour.number(6, 4), 2 * 8, 1e-9); // kind 2: 1.2 counts twice 4 x 2 h
    EXPECT_NEAR(supply.number(106, 3), direct("TotalSupply"), 1e-6);

    // Suppliers sorted by name, one spelling per name, defined names on their rows.
    sheet::Sheet& suppliers = page(environment::SupplierSheet);
    // Names are put in capitals, so the two spellings become one row, and the first row after the
    // last supplier is hidden.
    EXPECT_EQ(suppliers.text(4, 1), QStringLiteral("ACME"));
    EXPECT_EQ(suppliers.text(5, 1), QStringLiteral("PAINT & CO-OP"));
    EXPECT_TRUE(suppliers.rowHidden(6));
    EXPECT_NEAR(suppliers.number(4, 4), direct("TotalSupply", "Supplier", QStringLiteral("Acme")), 1e-6);
    EXPECT_NEAR(suppliers.number(5, 4), direct("TotalSupply", "Supplier", QStringLiteral("Paint & Co-op")), 1e-6);
    // Row 254 takes the lines that have no supplier.
    EXPECT_NEAR(suppliers.number(254, 4), direct("TotalSupply", "Supplier", QStringLiteral("")), 1e-6);
    // A defined name can't hold every character of a supplier: blanks become underscores, the
    // ampersand an E and the hyphen an M. The name must point to row 5, where this supplier ended
    // up after sorting.
    EXPECT_TRUE(w.Find<environment::EnvironmentWindow>()
                    ->EnvironWorkbook()
                    .nameDefinition(Text(5539) + QStringLiteral("PAINT_E_COMOP"))
                    .endsWith("$A$5"));

    // Families as first met; labour hours by kind on the family's row.
    sheet::Sheet& families = page(environment::FamilySheet);
    EXPECT_EQ(families.text(4, 1), QStringLiteral("Cables"));
    EXPECT_EQ(families.text(5, 1), QStringLiteral("Peinture"));
    // Hours of kind k stand in column 3 + k, so those of kind 1 are in column 4.
    EXPECT_NEAR(families.number(4, 3 + 1), 3 * 1, 1e-9); // 2: 1 h of kind 1, three times
    EXPECT_NEAR(families.number(5, 2), direct("TotalSupply", "Familly", QStringLiteral("Peinture")), 1e-6);

    // Currencies: USD used besides the base currency; sheet 2 says so in red.
    sheet::Sheet& currencies = page(environment::CurrencySheet);
    // Currency 2 is on row 6. The amount stays in that currency, with no rate applied: 2 x 100
    // from 1.1, plus 2 x 1.5 x 12.34 less 5 percent from 1.2, makes 235.169.
    EXPECT_NEAR(currencies.number(6, 3), 200 + 2 * 1.5 * 12.34 * 0.95, 1e-6);
    EXPECT_FALSE(currencies.rowHidden(6));
    EXPECT_EQ(page(environment::SummarySheet).text(8, 3), Text(5326));
    EXPECT_DOUBLE_EQ(page(environment::SummarySheet).number(9, 7), 1);

    w.MenuStrip(QStringLiteral("E"));
    w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().setCurrentSheet(environment::SupplierSheet);
    w.resize(1200, 500);
    w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().setCurrentSheet(environment::SupplySheet);
}

TEST_F(PosteCollectionTest, StoppedRecalculationLeavesEveryPageAsItWas)
{
    CollectPoste& w = openCollected();
    // A list column summed on sheet 20, with a value there from an earlier run.
    w.Minute.Map.ThereAreAddedColsInODBC = true;
    startup::ColumnDefinition& list = startup::G().Estimates.ViewColumnDefs[std::size_t(slot_)][36];
    list.PositionOfField = 5;
    list.ListBox = true;
    list.SummarySheet = 20;
    list.SummaryDataOne = 1;
    // The two figures are marks that the collection would overwrite. Finding them again after the
    // stopped run shows that no page was touched, neither the list's own sheet nor the supply
    // page.
    page(20).setNumber(4, 3, 123);
    page(environment::SupplySheet).setNumber(5, 3, 456);
    w.Stop = true;
    w.Prices().MnuCalcItem_Click(5);
    EXPECT_TRUE(w.GlobalPVIsWrong);
    EXPECT_EQ(page(20).number(4, 3), 123);
    EXPECT_EQ(page(environment::SupplySheet).number(5, 3), 456);

    w.Stop = false;
    w.Prices().MnuCalcItem_Click(5);
    // The same set-up does write to sheet 20 when the run is allowed to finish, so the 123 kept
    // above was due to the stop and not to a column that is ignored.
    EXPECT_NEAR(page(20).number(4, 3), direct("TotalSupply"), 1e-6); // every line has list value 0
}

TEST_F(PosteCollectionTest, PartialRecalculationFromTheNoticeInViewECollectsAndClearsIt)
{
    CollectPoste& w = openCollected();
    w.Prices().MnuCalcItem_Click(5);
    // A directive typed in sheet 2 hides its row at the next collection.
    page(environment::SummarySheet).setText(1, 5, QStringLiteral("{SCANROWS}"));
    // The directive is typed with blanks around it and in small letters, so its recognition must
    // not depend on either.
    page(environment::SummarySheet).setText(20, 5, QStringLiteral("  {hiderow} "));
    dao::Database db = w.WPRObject;
    // The stored total is changed behind the calculation's back. Recalculating this line would
    // bring it back to 10 x 3.5 = 35, so a total with the 1000 in it shows that the notice only
    // collects what is stored.
    db.Execute(QStringLiteral("UPDATE Minute SET TotalSupply = 1000 WHERE TaskIndex = ? AND LineNumber = 1"),
               {CollectLeaf3});
    // The supply page keeps its view of valued rows: a named kind without amounts is hidden again.
    page(environment::SupplySheet).setText(120, 1, QStringLiteral("v"));
    page(environment::SupplySheet).setText(50, 2, QStringLiteral("Sans montant"));
    w.MenuStrip(QStringLiteral("E"));
    w.NeedEnvirRefresh = true;
    w.EnvironmentView().NeedAnEnvironRefresh(true);
    QFrame& notice = *w.EnvironmentView().EnvironRefreshNotice();
    ASSERT_TRUE(notice.isVisible());
    // The click goes to the last label of the notice, made visible first so that it lands on a
    // shown widget.
    QWidget* label = notice.findChildren<QLabel*>().last();
    label->setVisible(true);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_FALSE(notice.isVisible());
    EXPECT_FALSE(w.NeedEnvirRefresh);
    EXPECT_TRUE(page(environment::SummarySheet).rowHidden(20));
    EXPECT_NEAR(page(environment::SupplySheet).number(5, 3), direct("TotalSupply", "SupplyKind", 1), 1e-6);
    // Leaf 2 counts three times, so the changed line alone gives 3000, and the first line of 1.1,
    // also of kind 1, takes the total above it.
    EXPECT_GT(page(environment::SupplySheet).number(5, 3), 3000);
    EXPECT_TRUE(page(environment::SupplySheet).rowHidden(50));
    EXPECT_FALSE(page(environment::SupplySheet).rowHidden(5));
    // The mark typed as a small v comes back as a capital, after it has governed which rows are
    // shown: row 50 has a name but no amount and is hidden, row 5 has an amount and stays.
    EXPECT_EQ(page(environment::SupplySheet).text(120, 1), QStringLiteral("V"));
}

} // namespace
} // namespace estimatewindow::test
