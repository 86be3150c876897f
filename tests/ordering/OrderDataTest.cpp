/*
 * Drives the ordering window and its workbook export on small estimates made by the fixture. Show
 * installs a modal hook that waits for the window's build, lets the test work in the window and
 * then closes it; other dialogs go to a second callback. Exported workbooks are handed to a script
 * that logs their path. The hook, the opener and the expected message boxes are shared state, so a
 * box has to be announced before the click that raises it. The grouped export test goes without
 * the window and feeds its own lines to the sheet builder.
 */
#include "OrderingFixture.h"

#include "database/Globals.h"
#include "ordering/OrderData.h"
#include "ordering/OrderExport.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/files/Files.h"
#include "platform/shell/Processes.h"
#include "startup/GeneralUtilities.h"

#include <QComboBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace orderingtest {
namespace {

using namespace ordering;
using startup::Text;

class OrderDataTest : public OrderingFixture {
protected:
    void SetUp() override
    {
        OrderingFixture::SetUp();
        const QString opener = testsupport::Home() + "opener.sh";
        // The script appends its first argument to a log under ZERADERU_HOME. The export test
        // looks for that log under Home(), so both must name the same folder.
        testsupport::WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$ZERADERU_HOME/opened.log\"\n");
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        shell::SetDesktopOpener(opener);
    }
    void TearDown() override
    {
        shell::SetDesktopOpener({});
        // The hook refers to local variables of the Show call that set it, so it must not outlive
        // the test.
        database::G().RunModal = nullptr;
        OrderingFixture::TearDown();
    }
    // The ordering window on `files`; `use` works in it once built, `inner` answers the
    // dialogs it shows.
    void Show(const QStringList& files, const QString& mode, const std::function<void(OrderData&)>& use,
              const std::function<void(QDialog&)>& inner = {})
    {
        bool shown = false;
        database::G().RunModal = [&](QDialog& dialog) {
            // Dialogs opened from inside the window pass through this same hook, so the type
            // decides who answers them.
            auto* window = qobject_cast<OrderData*>(&dialog);
            if (!window) {
                ASSERT_TRUE(inner) << dialog.metaObject()->className();
                inner(dialog);
                return;
            }
            shown = true;
            window->show();
            EXPECT_FALSE(window->Button[1]->isEnabled()) << "no close while the build runs";
            // Closing the window directly must be refused during the build too, not just through
            // the disabled button.
            window->close();
            EXPECT_TRUE(window->isVisible());
            // Waiting this way keeps events running, so the build can go on; it gives up after 20
            // seconds.
            EXPECT_TRUE(QTest::qWaitFor([&] { return window->BuildFinished; }, 20000));
            // A build with nothing to order has already hidden the window, and `use` is then
            // skipped.
            if (window->isVisible() && use)
                use(*window);
            window->Button[1]->click();
            EXPECT_FALSE(window->isVisible());
        };
        ShowOrderData(files, mode, {"Lot", "EUR"}, nullptr);
        // Without this check a test whose expectations all sit in `use` would pass even if no
        // window came up.
        EXPECT_TRUE(shown);
    }
    static QStringList Column(const OrderData& w, int column)
    {
        QStringList texts;
        for (int row = 0; row < w.Model().rowCount(); ++row)
            texts << w.Model().data(w.Model().index(row, column)).toString();
        return texts;
    }
    static void Choose(OrderData& w, int entry)
    {
        w.Combo->setCurrentIndex(entry);
        // Qt emits activated only for a choice made by the user, so setCurrentIndex alone would
        // not tell the window.
        Q_EMIT w.Combo->activated(entry);
    }
};

// The grid shows the lines, groups them by the first key of the chosen order and comes
// back to the lines; the description and reference groupings ask for the details.
TEST_F(OrderDataTest, TheGridShowsLinesAndGroupsOfTheChosenOrder)
{
    MakeJobs();
    Show({north, south}, {}, [&](OrderData& w) {
        EXPECT_TRUE(w.TDBGrid1->isVisible());
        EXPECT_EQ(w.Model().rowCount(), 5);
        EXPECT_EQ(Column(w, FirstKeyColumn),
                  (QStringList{"Disjoncteur", "Gaine ICTA 20", "Gaine ICTA 20", "Prise sans prix",
                               "Tableau équipé Coffret"}));
        EXPECT_TRUE(w.Combo->isEnabled());
        EXPECT_FALSE(w.Button[4]->isEnabled());
        EXPECT_EQ(w.Model().headerData(11, Qt::Horizontal).toString(), Text(1962) + " EUR");

        Choose(w, 1);
        EXPECT_EQ(w.Button[2]->text(), Text(270));
        EXPECT_EQ(w.Model().columns()[FirstKeyColumn].field, SupplierField);
        // Grouping locks the choice of order and enables Button[4], which leads back to the lines.
        w.Button[2]->click();
        EXPECT_FALSE(w.Combo->isEnabled());
        EXPECT_TRUE(w.Button[4]->isEnabled());
        // Groups ignore case, so the comparison does too; which spelling a group keeps is not
        // tested here. Text(5038) stands for a blank supplier.
        EXPECT_EQ(Column(w, FirstKeyColumn).join('|').toUpper(), (Text(5038) + "|REXEL|SCHNEIDER").toUpper());
        // Row 1 is the Rexel group: 7.5 + 3 + 20 = 30.5, shown with the current decimal separator.
        EXPECT_EQ(Column(w, 5)[1], "30" + startup::G().DecimalSeparator + "5");
        EXPECT_TRUE(w.TDBGrid1->isColumnHidden(SecondKeyColumn)) << "no details for a supplier grouping";
        EXPECT_EQ(w.Model().headerData(5, Qt::Horizontal).toString(), Text(4901));

        w.Button[4]->click();
        EXPECT_EQ(w.Model().rowCount(), 5);
        EXPECT_FALSE(w.TDBGrid1->isColumnHidden(SecondKeyColumn));
        // Entry 0 groups by description and asks about details; the answer decides whether the
        // second key column stays visible.
        for (const int answer : {ui::vbNo, ui::vbYes}) {
            Choose(w, 0);
            testsupport::Ui().expectBox(Text(8008), answer);
            w.Button[2]->click();
            EXPECT_EQ(w.Model().rowCount(), 4) << "the two ICTA lines make one group";
            EXPECT_EQ(w.TDBGrid1->isColumnHidden(SecondKeyColumn), answer == ui::vbNo);
            // Back to the lines, so that the next answer starts from the same state.
            w.Button[4]->click();
        }
    });
}

// The export writes the lines cut into groups of the first key with subtotals and a grand
// total, hands the workbook to the desktop's program, and prints the same sheet.
TEST_F(OrderDataTest, TheExportHasSubtotalsAndTheGrandTotal)
{
    MakeJobs();
    const QString exported = startup::G().TempFolder + OrderExportName;
    const QString pdf = testsupport::Home() + "grid.pdf";
    Show(
        {north, south}, {},
        [&](OrderData& w) {
            Choose(w, 1);
            w.Button[0]->click();
            sheet::Workbook back;
            sheet::ReadXlsx(back, exported);
            // The totals are formulas, so they are calculated before their numbers are compared.
            back.recalcAll();
            const sheet::Sheet& s = back.sheet(1);
            // Sheet columns: file, supplier (the key), reference, unit, quantity...
            EXPECT_EQ(s.text(2, 2), Text(2756));
            EXPECT_EQ(s.text(2, 5), Text(5558));
            // Each group has a key row, its lines and a subtotal row, then a gap. Rexel has its
            // key in row 8, lines in 9 to 11 and its subtotal in 12.
            const struct {
                int row;
                QString key;
                double quantity;
            } rows[] = {
                {4, Text(5038), 0},  {5, "", 3},    {6, Text(6122), 3},  {8, "REXEL", 0}, {12, Text(6122), 30.5},
                {14, "Schneider", 0}, {15, "", 2}, {16, Text(6122), 2}, {18, Text(6327), 35.5},
            };
            for (const auto& r : rows) {
                SCOPED_TRACE(r.row);
                // Rows 5 and 15 are order lines; only their quantity is checked.
                if (!r.key.isEmpty()) {
                    EXPECT_EQ(s.text(r.row, 2).toUpper(), r.key.toUpper());
                }
                EXPECT_DOUBLE_EQ(s.number(r.row, 5), r.quantity);
            }
            EXPECT_EQ(s.formula(12, 5), "SUM(E9:E11)");
            // The range holds every line and every subtotal, so each quantity counts twice: (3 + 3
            // + 30.5 + 30.5 + 2 + 2) / 2 = 35.5.
            EXPECT_EQ(s.formula(18, 5), "SUM(E3:E17) / 2");
            EXPECT_TRUE(s.text(11, 11).isEmpty()) << "an unpriced line has no supply total";
            EXPECT_EQ(s.pageSetup().footer, "&P/&N");

            w.Button[5]->click();
            EXPECT_GT(QFileInfo(pdf).size(), 0);
        },
        [&](QDialog& dialog) {
            // The reference cast throws if any other dialog turns up here.
            auto& print = dynamic_cast<QPrintDialog&>(dialog);
            print.done(QDialog::Accepted);
            // The PDF output is set after done, so nothing the dialog stores in the printer on
            // acceptance can replace it.
            print.printer()->setOutputFormat(QPrinter::PdfFormat);
            print.printer()->setOutputFileName(pdf);
        });
    // The opener runs as a process of its own and may write its log after the window has closed,
    // hence the wait.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return testsupport::ReadFile(testsupport::Home() + "opened.log").startsWith(exported.toUtf8()); },
        5000));
}

// The grouped export: one row per group in the order of the keys, the sums as numbers,
// and with the details the selling unit price as a formula of the row.
TEST_F(OrderDataTest, TheGroupedExportHasOneRowPerGroup)
{
    MakeJobs();
    std::vector<GridColumn> columns = GridColumns(0, {"", "EUR", false, true});
    std::vector<OrderRow> lines;
    auto line = [](const char* description, double quantity, double selling) {
        OrderRow r(OrderFieldCount);
        r[DescriptionField] = QString(description);
        r[ReferenceField] = QString("R");
        r[QuantityField] = quantity;
        r[LineSellingPriceField] = selling;
        return r;
    };
    // The first two descriptions differ only in case and form one group with quantity 2 + 3 = 5
    // and selling price 10 + 20 = 30. "Vis" has quantity 0 to provoke a division by zero.
    lines = {line("câble", 2, 10), line("Câble", 3, 20), line("Vis", 0, 5)};
    sheet::Workbook book;
    BuildOrderSheet(book.sheet(1), {columns, &lines, false, true});
    book.recalcAll();
    const sheet::Sheet& s = book.sheet(1);
    // Columns: description, reference, unit, quantity, ...
    EXPECT_EQ(s.text(3, 1), "Câble") << "the key of the group's last line";
    EXPECT_DOUBLE_EQ(s.number(3, 4), 5);
    EXPECT_EQ(s.text(4, 1), "Vis");
    EXPECT_TRUE(s.text(5, 1).isEmpty());
    EXPECT_EQ(s.text(6, 1), Text(6327));
    // The grand total in row 6 adds the group rows: 5 + 0.
    EXPECT_DOUBLE_EQ(s.number(6, 4), 5);
    const int unitPrice = 9, sellingPrice = 10; // with the details: ..., total cost, unit selling price, selling price
    // Column 10 is J, so the formula reads J3/D3, which is 30 / 5 = 6.
    EXPECT_EQ(s.formula(3, unitPrice), startup::ColumnNumberToLetters(sellingPrice) + "3/D3");
    EXPECT_DOUBLE_EQ(s.number(3, unitPrice), 6);
    EXPECT_EQ(s.value(4, unitPrice).type(), sheet::Value::Type::Error) << "a quantity of 0";
}

// A run without a line to order says so and closes.
TEST_F(OrderDataTest, NothingToOrderSaysSoAndCloses)
{
    MakeJobs();
    testsupport::Ui().expectBox(Text(3804));
    bool used = false;
    // The only forced group of the sample jobs is in the north estimate, so south alone gives no
    // line in this mode.
    Show({south}, ForcedGroupsWord, [&](OrderData&) { used = true; });
    // Show skips the callback when the window is already hidden, so an unused callback means that
    // the window closed by itself.
    EXPECT_FALSE(used);
}

} // namespace
} // namespace orderingtest
