// The estimate variables: the dialog's check of its rows, their publication
// as defined names and the "WRITE_" cells that feed them.
#include "EnvironmentFixture.h"

#include "estimate/environment/EstimateVariables.h"
#include "estimate/environment/SheetMap.h"
#include "platform/sheet/Workbook.h"
#include "sheetdialogs/PasteName.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace environment {
namespace {

using startup::Text;

// Follows the estimate variables through their whole path: typed rows are checked and normalised,
// stored in the slot's table, published as defined names in the workbooks, and fed back from cells
// bound by "WRITE_" names. The table is global and indexed by slot, so this fixture creates slot 0
// before a test and clears it afterwards. The tests that need dialogs run on the full environment
// window instead, where a callback plays the user. The last test covers the other source of names,
// the totals read from the bill.
class EstimateVariablesTest : public ::testing::Test {
protected:
    void SetUp() override { startup::G().Estimates.resize(1); }
    void TearDown() override
    {
        startup::G().Estimates = {};
        // The separator is global and some tests set a comma; left in place, it would change how
        // later tests read and write numbers.
        startup::G().DecimalSeparator = QStringLiteral(".");
    }
    // Returns a reference into the global table, so an assignment writes directly where the tested
    // functions read. Slot 0 must exist first, which SetUp ensures.
    QString& name(int v) { return startup::G().Estimates.EstimateVariableNames[0][std::size_t(v)]; }
    QString& value(int v) { return startup::G().Estimates.EstimateVariableValues[0][std::size_t(v)]; }
};

TEST_F(EstimateVariablesTest, RowsArePrefixedAndCheckedWithTheUsersSeparator)
{
    startup::G().DecimalSeparator = QStringLiteral(",");
    const QString prefix = VariablePrefix();
    // With a comma as separator, "taux horaire" = 1.5 is stored as "taux_horaire" behind the
    // prefix, with the value 1,5. A prefix typed in lower case is rewritten rather than doubled,
    // and an empty value becomes 0. Text is accepted only in quotes. The last two rows are too
    // long: a name of 41 characters, and a text of 250 characters plus its quotes.
    const struct {
        VariableRow typed;
        VariableRow stored;
        bool refused;
    } cases[] = {
        {{QStringLiteral("taux horaire"), QStringLiteral("1.5")},
         {prefix + QStringLiteral("taux_horaire"), QStringLiteral("1,5")},
         false},
        {{prefix.toLower() + QStringLiteral("Marge"), QString()},
         {prefix + QStringLiteral("Marge"), QStringLiteral("0")},
         false},
        {{QStringLiteral("Client"), QStringLiteral("\"Durand\"")},
         {prefix + QStringLiteral("Client"), QStringLiteral("\"Durand\"")},
         false},
        {{QStringLiteral("Client"), QStringLiteral("Durand")}, {}, true},
        {{QString(41, QLatin1Char('x')), QStringLiteral("1")}, {}, true},
        {{QStringLiteral("Long"), QStringLiteral("\"") + QString(250, QLatin1Char('y')) + QStringLiteral("\"")},
         {},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.name.toStdString() + " = " + c.typed.value.toStdString());
        // An empty row comes first to show that it is accepted and still counted: the typed row
        // keeps index 1 both in failedRow and in the returned rows.
        const VariableCheck check = CheckVariableRows({{}, c.typed});
        if (c.refused) {
            EXPECT_EQ(check.failedRow, 1);
            EXPECT_TRUE(check.message.startsWith(Text(4219)));
            continue;
        }
        EXPECT_EQ(check.failedRow, -1);
        EXPECT_EQ(check.rows[1].name, c.stored.name);
        EXPECT_EQ(check.rows[1].value, c.stored.value);
    }
}

TEST_F(EstimateVariablesTest, PublishedNamesFollowTheTableAndWriteCellsFeedTheirVariables)
{
    // The table holds numbers with the user's comma while the published definitions need a point,
    // so "12,5" must come out as 12.5 in both workbooks.
    startup::G().DecimalSeparator = QStringLiteral(",");
    sheet::Workbook environ, estimate, minute;
    const QString prefix = VariablePrefix();
    name(0) = prefix + QStringLiteral("TAUX");
    value(0) = QStringLiteral("12,5");
    name(1) = prefix + QStringLiteral("CLIENT");
    value(1) = QStringLiteral("\"Durand\"");
    // Two names that are not in the table: the first carries the variable prefix and is removed by
    // the publication, the second does not and must survive it.
    environ.defineName(prefix + QStringLiteral("GONE"), QStringLiteral("3"));
    environ.defineName(QStringLiteral("OTHER"), QStringLiteral("4"));
    PublishEstimateVariables({&environ, &estimate}, 0, {QStringLiteral("/data/devis/Maison.DVZ"), false, true});
    for (sheet::Workbook* book : {&environ, &estimate}) {
        EXPECT_EQ(book->nameDefinition(prefix + QStringLiteral("TAUX")), QStringLiteral("12.5"));
        EXPECT_EQ(book->nameDefinition(prefix + QStringLiteral("CLIENT")), QStringLiteral("\"Durand\""));
        EXPECT_EQ(book->nameDefinition(Text(2427)), QStringLiteral("\"Maison.DVZ\""));
        EXPECT_EQ(book->nameDefinition(Text(2426)), QStringLiteral("\"/data/devis\""));
    }
    EXPECT_TRUE(environ.nameDefinition(prefix + QStringLiteral("GONE")).isEmpty()); // no longer in the table
    EXPECT_EQ(environ.nameDefinition(QStringLiteral("OTHER")), QStringLiteral("4"));
    // These numbered names are expected in the environment workbook alone, though both workbooks
    // are published in the same call.
    EXPECT_FALSE(environ.nameDefinition(prefix + Text(8084) + QStringLiteral("_01")).isEmpty());
    EXPECT_TRUE(estimate.nameDefinition(prefix + Text(8084) + QStringLiteral("_01")).isEmpty());

    // A formula of the environment uses the variable.
    environ.sheet(1).setFormula(3, 3, prefix + QStringLiteral("TAUX*2"));
    environ.recalc();
    EXPECT_DOUBLE_EQ(environ.sheet(1).number(3, 3), 25);

    // A WRITE_ name binds a cell to TAUX; an unknown variable is ignored.
    environ.sheet(1).setNumber(5, 2, 7.25);
    environ.defineName(QStringLiteral("WRITE_") + prefix + QStringLiteral("TAUX"),
                       QStringLiteral("'") + environ.sheet(1).name() + QStringLiteral("'!$B$5"));
    environ.defineName(QStringLiteral("write_") + prefix + QStringLiteral("NONE"),
                       QStringLiteral("'") + environ.sheet(1).name() + QStringLiteral("'!$B$5"));
    // The third workbook was left out of the publication above, so its TAUX can only come from the
    // assignment.
    const std::vector<sheet::Workbook*> all{&estimate, &environ, &minute};
    EXPECT_TRUE(AssignVariablesFromCells(environ, estimate, all, 0));
    // A value fed from a cell is stored with a point even though the separator is a comma here,
    // unlike a typed row.
    EXPECT_EQ(value(0), QStringLiteral("7.25"));
    for (sheet::Workbook* book : all)
        EXPECT_EQ(book->nameDefinition(prefix + QStringLiteral("TAUX")), QStringLiteral("7.25"));
    EXPECT_EQ(minute.nameDefinition(prefix + QStringLiteral("NONE")), QString());
    // The result tells whether a value changed: the cell still holds 7.25, so the second call
    // returns false.
    EXPECT_FALSE(AssignVariablesFromCells(environ, estimate, all, 0)); // nothing changed
    // The formula entered earlier picks up the new definition: 7.25*2 = 14.5 instead of 25.
    environ.recalc();
    EXPECT_DOUBLE_EQ(environ.sheet(1).number(3, 3), 14.5);

    // An empty cell gives the empty text; a cell holding 0 gives 0.
    environ.sheet(1).setText(5, 2, QString());
    AssignVariablesFromCells(environ, estimate, all, 0);
    EXPECT_EQ(value(0), QStringLiteral("\"\""));
    environ.sheet(1).setNumber(5, 2, 0);
    AssignVariablesFromCells(environ, estimate, all, 0);
    EXPECT_EQ(value(0), QStringLiteral("0"));
}

TEST_F(EstimateVariablesTest, ARefusedRowLeavesTheTableAsItWas)
{
    const QString prefix = VariablePrefix();
    name(0) = prefix + QStringLiteral("A");
    value(0) = QStringLiteral("1");
    // The first row is valid and the second fails because its text has no quotes. Checking only
    // returns a result, so not even the valid row reaches the table.
    const VariableCheck check =
        CheckVariableRows({{QStringLiteral("B"), QStringLiteral("2")}, {QStringLiteral("C"), QStringLiteral("mot")}});
    ASSERT_EQ(check.failedRow, 1);
    // The dialog stores only a check that passed.
    EXPECT_EQ(name(0), prefix + QStringLiteral("A"));
    const VariableCheck good = CheckVariableRows({{QStringLiteral("B"), QStringLiteral("2")}});
    ASSERT_EQ(good.failedRow, -1);
    // Storing replaces A = 1 by B = 2 and returns true; storing the same rows again changes
    // nothing and returns false.
    EXPECT_TRUE(StoreVariableRows(good.rows, 0));
    EXPECT_EQ(name(0), prefix + QStringLiteral("B"));
    EXPECT_FALSE(StoreVariableRows(good.rows, 0));
}

TEST_F(EnvironmentTest, ACellBoundToAVariableFeedsItThroughItsWriteName)
{
    Open();
    sheet::Workbook estimate;
    auto& e = startup::G().Estimates;
    const QString variable = VariablePrefix() + QStringLiteral("marge");
    e.EstimateVariableNames[0][0] = variable;
    e.EstimateVariableValues[0][0] = QStringLiteral("1.2");
    PublishEstimateVariables({&window.book, &estimate}, 0, {path, false, false});
    sheet::Sheet& free = window.book.sheet(25);

    // Refused: a locked environment, a page of the program, more than one cell.
    const auto bind = [&](const std::function<void(sheetcommands::PasteName&)>& answer) {
        bool shown = false;
        WriteVariableInEnv(window, estimate, [&](QDialog& dialog) {
            shown = true;
            answer(dynamic_cast<sheetcommands::PasteName&>(dialog));
        });
        return shown;
    };
    const auto never = [](sheetcommands::PasteName&) {};
    window.options.EnvironIsLocked = true;
    window.book.setCurrentSheet(25);
    free.setSelection(sheet::Range::cell(7, 3));
    testsupport::Ui().expectBox(Text(7495));
    EXPECT_FALSE(bind(never));
    window.options.EnvironIsLocked = false;
    window.book.setCurrentSheet(LabourSheet);
    // A page of the program is refused with a beep and no message, so the beep counter is compared
    // instead of scripting a box.
    const int beeps = testsupport::Ui().beeps();
    EXPECT_FALSE(bind(never));
    EXPECT_EQ(testsupport::Ui().beeps(), beeps + 1);
    window.book.setCurrentSheet(25);
    // Two rows, C7 to C8: the sheet itself is allowed, so only the size of the selection can cause
    // this refusal.
    free.setSelection({7, 3, 8, 3});
    testsupport::Ui().expectBox(Text(1415));
    EXPECT_FALSE(bind(never));

    // C7 of sheet 25 bound: the list offers the variable once, the name lands in both workbooks.
    free.setSelection(sheet::Range::cell(7, 3));
    const int saves = window.saveMarks;
    EXPECT_TRUE(bind([&](sheetcommands::PasteName& dialog) {
        const auto found = dialog.List1->findItems(QStringLiteral("WRITE_") + variable, Qt::MatchExactly);
        // ASSERT returns from this lambda only, which is why the callback must return void. It
        // protects the use of front() below from an empty list.
        ASSERT_EQ(found.size(), 1);
        // This is the name published for the estimate's file name, which does not come from the
        // variable table and so must not be offered as a target.
        EXPECT_TRUE(dialog.List1->findItems(Text(2427), Qt::MatchContains).isEmpty());
        dialog.List1->setCurrentItem(found.front());
        dialog.Command1_Click();
    }));
    EXPECT_GT(window.saveMarks, saves);
    for (const sheet::Workbook* book : {&window.book, &estimate})
        EXPECT_TRUE(book->nameDefinition(QStringLiteral("WRITE_") + variable).endsWith(QStringLiteral("$C$7")));
    EXPECT_TRUE(startup::G().DialogParam6.isEmpty());

    // The cell then feeds its variable.
    free.setNumber(7, 3, 1.35);
    EXPECT_TRUE(AssignVariablesFromCells(window.book, estimate, {&window.book, &estimate}, 0));
    EXPECT_EQ(e.EstimateVariableValues[0][0].toDouble(), 1.35);
}

TEST_F(EnvironmentTest, APastedNameBecomesTheActiveCellsFormula)
{
    Open();
    sheet::Workbook estimate;
    window.book.defineName(QStringLiteral("Remise"), QStringLiteral("0.1"));
    // Same pattern as the binding test: the callback picks the name and confirms, and the result
    // tells whether the dialog was reached.
    const auto pasteName = [&] {
        bool shown = false;
        EpasteNameMnu_Click(window, estimate, [&](QDialog& dialog) {
            shown = true;
            auto& names = dynamic_cast<sheetcommands::PasteName&>(dialog);
            const auto found = names.List1->findItems(QStringLiteral("Remise"), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            names.List1->setCurrentItem(found.front());
            names.Command1_Click();
        });
        return shown;
    };
    // Not on the program's pages, not into a locked cell.
    window.book.setCurrentSheet(SupplierSheet);
    const int beeps = testsupport::Ui().beeps();
    EXPECT_FALSE(pasteName());
    EXPECT_EQ(testsupport::Ui().beeps(), beeps + 1);
    sheet::Sheet& free = window.book.sheet(25);
    window.book.setCurrentSheet(25);
    // Locking a cell has effect only on a protected sheet, so both are set before the paste is
    // tried.
    free.modifyFormat(sheet::Range::cell(4, 2), [](sheet::CellFormat& f) { f.locked = true; });
    free.setProtected(true);
    free.setSelection(sheet::Range::cell(4, 2));
    testsupport::Ui().expectBox(Text(1369));
    EXPECT_FALSE(pasteName());

    // The sheet is still protected from the previous step, so this cell has to be unlocked for the
    // paste to be allowed.
    free.modifyFormat(sheet::Range::cell(5, 2), [](sheet::CellFormat& f) { f.locked = false; });
    free.setSelection(sheet::Range::cell(5, 2));
    EXPECT_TRUE(pasteName());
    // The cell receives the name itself, not its present value, so it follows later changes of the
    // definition; 0.1 is what the name gives now.
    EXPECT_EQ(free.formula(5, 2), QStringLiteral("Remise"));
    EXPECT_DOUBLE_EQ(free.number(5, 2), 0.1);
}

// Row 3 holds the totals: column 9 gives 750.25*2 = 1500.5 and column 27 gives 1200.5. The zero in
// column 6 is published as the text "#N/A", not as 0.
TEST_F(EstimateVariablesTest, TheBillsTotalsBecomeNamesOfTheEnvironment)
{
    sheet::Workbook estimate;
    sheet::Workbook environ;
    sheet::Sheet& bill = estimate.sheet(1);
    bill.setNumber(3, 1, 750.25);
    bill.setFormula(3, 9, QStringLiteral("A3*2")); // selling price
    bill.setNumber(3, 6, 0);
    bill.setNumber(3, 27, 1200.5); // cost price
    // The formula is entered before its two names exist. The test does not recalculate afterwards,
    // so the call that defines the names must also bring the cell up to date: 1500.5 - 1200.5 =
    // 300.
    environ.sheet(1).setFormula(1, 1, Text(1273) + QStringLiteral("-") + Text(1693));
    SetNamesFromBordereau(estimate, environ);
    EXPECT_EQ(environ.nameDefinition(Text(1273)), QStringLiteral("1500.5"));
    EXPECT_EQ(environ.nameDefinition(Text(1272)), QStringLiteral("\"#N/A\""));
    EXPECT_EQ(environ.nameDefinition(Text(1693)), QStringLiteral("1200.5"));
    EXPECT_DOUBLE_EQ(environ.sheet(1).number(1, 1), 300);
}

} // namespace
} // namespace environment
