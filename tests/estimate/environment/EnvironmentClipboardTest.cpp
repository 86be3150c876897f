// Delete and Clear all in the environment view.
#include "EnvironmentFixture.h"

#include "estimate/environment/EnvironmentClipboard.h"
#include "estimate/environment/PriceModes.h"
#include "estimate/environment/SheetMap.h"

namespace environment {
namespace {

using startup::Text;

class EnvironmentClipboardTest : public EnvironmentTest {
protected:
    void select(int sheetNumber, const sheet::Range& range)
    {
        window.book.setCurrentSheet(sheetNumber);
        window.book.current().setSelection(range);
    }
};

TEST_F(EnvironmentClipboardTest, DeleteOnADispatchCoefficientBringsItsFormulaBack)
{
    Open();
    for (const qint16 mode : {Dispatch, OneCoefficient}) {
        SCOPED_TRACE(mode);
        window.options.PVMode = mode;
        ApplyPriceModeFormulas(window.book, mode);
        sheet::Sheet& labour = window.book.sheet(LabourSheet);
        labour.setProtected(false);
        labour.setNumber(9, 10, 2.5); // the user's constant over the coefficient of kind 5
        select(LabourSheet, sheet::Range::cell(9, 10));
        EC_Clear(window);
        if (mode == Dispatch) {
            EXPECT_TRUE(labour.formula(9, 10).startsWith(QStringLiteral("IF(C9<>0,K9/C9,")));
            EXPECT_DOUBLE_EQ(labour.number(9, 9), 100);
            EXPECT_TRUE(labour.isProtected());
        } else {
            EXPECT_TRUE(labour.text(9, 10).isEmpty());
        }
    }
}

TEST_F(EnvironmentClipboardTest, DeleteAndClearAllRespectTheLocks)
{
    Open();
    sheet::Sheet& free = window.book.sheet(25);
    free.modifyFormat({1, 1, 20, 5}, [](sheet::CellFormat& f) { f.locked = false; });
    free.modifyFormat(sheet::Range::cell(3, 3), [](sheet::CellFormat& f) { f.locked = true; });
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 5; ++c)
            free.setNumber(r, c, r * 10 + c);
    free.setProtected(true);

    // Delete over a locked cell is refused whole.
    select(25, {2, 2, 4, 4});
    testsupport::Ui().expectBox(Text(3129));
    EC_Clear(window);
    EXPECT_DOUBLE_EQ(free.number(2, 2), 22);
    // Beside it, values go and formats stay.
    free.modifyFormat(sheet::Range::cell(1, 1), [](sheet::CellFormat& f) { f.numberFormat = QStringLiteral("0.0"); });
    select(25, {1, 1, 1, 2});
    EC_Clear(window);
    EXPECT_TRUE(free.text(1, 1).isEmpty());
    EXPECT_EQ(free.format(1, 1).numberFormat, QStringLiteral("0.0"));

    // Clear all of a part: the locked cell keeps its content.
    select(25, {2, 2, 4, 4});
    ClearAllEnviron(window);
    EXPECT_DOUBLE_EQ(free.number(3, 3), 33);
    EXPECT_TRUE(free.text(2, 2).isEmpty());
    EXPECT_DOUBLE_EQ(free.number(5, 5), 55);
    // Of the whole sheet: everything goes, locked cells included.
    free.modifyFormat(sheet::Range::cell(3, 3), [](sheet::CellFormat& f) { f.locked = true; });
    select(25, sheet::Range::wholeSheet());
    ClearAllEnviron(window);
    EXPECT_TRUE(free.text(3, 3).isEmpty());
    EXPECT_TRUE(free.text(5, 5).isEmpty());
    EXPECT_TRUE(free.isProtected());
    EXPECT_TRUE(free.canEdit(3, 3));
}

} // namespace
} // namespace environment
