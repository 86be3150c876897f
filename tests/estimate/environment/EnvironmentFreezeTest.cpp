// Shared areas frozen for a progress statement.
#include "EnvironmentFixture.h"

#include "estimate/environment/EnvironmentFreeze.h"
#include "estimate/environment/SheetMap.h"

namespace environment {
namespace {

using startup::Text;

// Freezes three areas named by the options, two in the environment workbook and one in the tasks
// workbook, and checks that formulas become the values they last gave, except on the summary page.
// Both workbooks are recalculated first so that there are values to keep. A second pass starts
// with a reference that cannot be read, to show that one failed area does not stop the others.
TEST_F(EnvironmentTest, FrozenAreasKeepTheirValuesAndTheOthersAreLeftAlone)
{
    Open();
    sheet::Workbook tasks;
    tasks.insertSheets(1, 1);
    sheet::Sheet& bordereau = tasks.sheet(2);
    bordereau.setNumber(1, 1, 4);
    bordereau.setFormula(2, 1, QStringLiteral("A1*10"));
    bordereau.modifyFormat(sheet::Range::cell(2, 1), [](sheet::CellFormat& f) { f.locked = false; });
    sheet::Sheet& free = window.book.sheet(20);
    free.setNumber(1, 1, 2);
    free.setFormula(2, 2, QStringLiteral("A1*3"));
    free.setFormula(2, 3, QStringLiteral("B2+1"));
    window.book.sheet(SupplierSheet).setFormula(10, 10, QStringLiteral("1+1"));
    // The current page and selection are put away from the areas to freeze, so the checks can tell
    // that freezing leaves the user's place alone.
    window.book.setCurrentSheet(SupplySheet);
    window.book.current().setSelection(sheet::Range::cell(7, 3));
    window.book.recalc();
    tasks.recalc();

    auto& o = window.options;
    o.SharedArea1ToFreeze = QStringLiteral("B2:C2");
    o.SharedSheet1ToFreeze = 20;
    o.SharedLockArea1 = true;
    o.SharedArea2ToFreeze = QStringLiteral("J10");
    o.SharedSheet2ToFreeze = SupplierSheet; // a summary page: skipped
    o.SharedArea3ToFreeze = QStringLiteral("A2");
    // This sheet value sends the area to the second workbook, where it lands on sheet 2, the
    // `bordereau` page above.
    o.SharedSheet3ToFreeze = BordereauFreezeSheet;
    FreezeSharedAreas(window, tasks);

    EXPECT_FALSE(free.hasFormula(2, 2));
    EXPECT_FALSE(free.hasFormula(2, 3));
    // With A1 raised from 2 to 100, live formulas would give 300 and 301; the frozen cells keep
    // 2*3 = 6 and 6+1 = 7.
    free.setNumber(1, 1, 100);
    window.book.recalc();
    EXPECT_DOUBLE_EQ(free.number(2, 2), 6);
    EXPECT_DOUBLE_EQ(free.number(2, 3), 7);
    EXPECT_FALSE(free.canEdit(2, 2));
    EXPECT_TRUE(window.book.sheet(SupplierSheet).hasFormula(10, 10));
    EXPECT_FALSE(bordereau.hasFormula(2, 1));
    EXPECT_DOUBLE_EQ(bordereau.number(2, 1), 40);
    EXPECT_TRUE(bordereau.canEdit(2, 1)); // frozen, not locked
    EXPECT_TRUE(window.record);
    EXPECT_EQ(window.book.currentSheet(), SupplySheet);
    EXPECT_EQ(window.book.current().selectionText(), QStringLiteral("C7"));

    // A reference the sheet refuses is reported; the next area still runs.
    o.SharedArea1ToFreeze = QStringLiteral("B2:?");
    o.SharedArea2ToFreeze = QStringLiteral("A1");
    o.SharedSheet2ToFreeze = 20;
    o.SharedArea3ToFreeze.clear();
    free.setFormula(1, 1, QStringLiteral("5*5"));
    testsupport::Ui().expectBox(Text(7500));
    FreezeSharedAreas(window, tasks);
    EXPECT_FALSE(free.hasFormula(1, 1));
    EXPECT_DOUBLE_EQ(free.number(1, 1), 25);
}

} // namespace
} // namespace environment
