// The minute or nomenclature rows copied clean into the buffer workbook, from an estimate
// window that shows a minute sheet of two task blocks.
#include "exchange/excel/MacroWindow.h"
#include "exchange/excel/SheetExport.h"

#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/Globals.h"
#include "startup/MinuteSelection.h"
#include "startup/WindowSlots.h"
#include "TestSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

using startup::Text;

constexpr int DescriptionColumn = 5;

// Stands in for an estimate window by combining the window base, the macro and the selection
// interfaces that the copy works through.
struct MinuteWindow : QWidget, startup::EstimateWindowBase, excel::MacroMinute, startup::MinuteSelection {
    // The minute sheet answers to index 2 alone; another index gives null.
    sheet::SheetView* F1Book1(int index) const override { return index == 2 ? minute : nullptr; }
    // Slot 2 gives the description column, where the total text of a block is found; -1 means that
    // the field has no column.
    int GetTheColFromField(int slot) const override { return slot == 2 ? DescriptionColumn : -1; }
    bool SetTheMinuteRecordset(bool) override { return true; }
    // The view is a child of the window, so deleting the window deletes it too.
    sheet::SheetView* minute = new sheet::SheetView(const_cast<MinuteWindow*>(this));
};

class MinuteSheetCopy : public testing::Test {
protected:
    void SetUp() override
    {
        auto& e = startup::G().Estimates;
        // The slot table is global and may already have been sized, so it grows only when it has
        // no slot.
        if (e.slotCount() < 1)
            e.resize(1);
        window = new MinuteWindow;
        window->QuotationID = 0;
        // The window is reached through the global slot 0, so the slot, its in-use flag and the
        // current quotation must all agree.
        e.EstimateWindows[0] = window;
        e.EstimateSlotInUse[0] = true;
        startup::G().CurrentQuotationID = 0;
        // Two task blocks, rows 1-3 and 4-6, each ended by its total row; row 7 after them.
        sheet::Sheet& s = minute();
        for (int row = 1; row <= 7; ++row)
            for (int col = 1; col <= 8; ++col)
                s.setText(row, col, QStringLiteral("r%1c%2").arg(row).arg(col));
        // A total row has an empty column 2 and the text 6324 in the description column.
        for (const int end : {3, 6}) {
            s.setText(end, 2, QString());
            s.setText(end, DescriptionColumn, Text(6324));
        }
        for (int col = 1; col <= 8; ++col)
            s.setColHeading(col, QStringLiteral("Titre %1").arg(col));
        // Widths in 1/256 of a character, kept to whole pixels: 73 under the limit of 100, 110 over it.
        s.setColWidthChars256(6, 6, 73);
        s.setColWidthChars256(7, 7, 110);
        s.setColHidden(8, 8, true);
    }
    // The global slot is emptied before the window is deleted, so it does not keep a dangling
    // pointer.
    void TearDown() override
    {
        startup::G().Estimates.EstimateWindows[0] = nullptr;
        startup::G().Estimates.EstimateSlotInUse[0] = false;
        delete window;
    }
    sheet::Sheet& minute() { return window->minute->workbook().sheet(1); }
    // The copy made with the active cell on `row` in view `view`.
    bool Copy(const char* view, int row, bool selectionOnly = false)
    {
        window->TheWhereAmIString = QLatin1String(view);
        // For a selection the test has set the range itself beforehand, and `row` is not used.
        if (!selectionOnly)
            minute().setActiveCell(row, 4);
        bool failed = false;
        // The buffer is shared by several copies in one test, so it is emptied to keep an earlier
        // result from passing for the new one.
        buffer.clear();
        excel::CopyMinuteSheetToBuffer(failed, selectionOnly, buffer);
        return !failed;
    }

    MinuteWindow* window = nullptr;
    sheet::Workbook buffer;
};

TEST_F(MinuteSheetCopy, ABlockLosesItsTechnicalHiddenAndNarrowColumns)
{
    struct Case {
        int activeRow;
        int firstRow; // the block's first source row
    };
    // The active cell may be on the first, a middle or the total row: row 6 still belongs to the
    // block starting at row 4.
    for (const Case c : {Case{1, 1}, Case{2, 1}, Case{6, 4}}) {
        ASSERT_TRUE(Copy("M", c.activeRow)) << c.activeRow;
        const sheet::Sheet& copy = buffer.sheet(1);
        // Columns 1-3 go, 6 (narrow) and 8 (hidden) too: 4, 5 and 7 remain.
        EXPECT_EQ(copy.text(1, 1), "Titre 4");
        EXPECT_EQ(copy.text(1, 3), "Titre 7");
        EXPECT_EQ(copy.text(2, 1), QStringLiteral("r%1c4").arg(c.firstRow));
        // The headings take row 1, so the three block rows land on rows 2 to 4; the total text
        // moves from source column 5 to column 2, once columns 1 to 3 are gone.
        EXPECT_EQ(copy.text(4, 2), Text(6324));
        EXPECT_EQ(copy.lastCol(), 3);
        EXPECT_EQ(copy.lastRow(), 4);
        EXPECT_EQ(copy.pageSetup().printArea, (sheet::Range{1, 1, 4, 3}));
        EXPECT_EQ(copy.pageSetup().titleRow1, 1);
        EXPECT_EQ(copy.rowHeightSetting(1), 900);
        EXPECT_FALSE(copy.showGrid());
    }
}

TEST_F(MinuteSheetCopy, AHiddenRowArrivesHiddenAndEmptyAtItsShiftedRow)
{
    // Row 5 is the second row of block 4-6, so below the heading row it arrives as row 3, and its
    // neighbours keep their places.
    minute().setRowHidden(5, 5, true);
    ASSERT_TRUE(Copy("M", 5));
    const sheet::Sheet& copy = buffer.sheet(1);
    EXPECT_TRUE(copy.rowHidden(3));
    EXPECT_TRUE(copy.text(3, 1).isEmpty());
    EXPECT_EQ(copy.text(2, 1), "r4c4");
}

TEST_F(MinuteSheetCopy, BelowTheLastBlockTheMinuteIsRefusedAndTheNomenclatureCopiedWhole)
{
    // Row 7 has no total row after it, so no block can be found for it in view M, and one message
    // is expected.
    testsupport::Ui().expectBox(Text(3884));
    EXPECT_FALSE(Copy("M", 7));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // The refusal must also leave the windows enabled, as after a finished copy.
    EXPECT_FALSE(startup::G().WindowsDisabled);

    // View N does not look for a block: the seven rows plus the headings make eight, with column 4
    // first as before.
    ASSERT_TRUE(Copy("N", 7));
    EXPECT_EQ(buffer.sheet(1).lastRow(), 8);
    EXPECT_EQ(buffer.sheet(1).text(8, 1), "r7c4");
}

TEST_F(MinuteSheetCopy, ASelectionKeepsItsFirstColumns)
{
    // The corners are given in reverse, from row 5, column 7 to row 2, column 1, so normalized()
    // puts them in order first.
    minute().setSelection(sheet::Range{5, 7, 2, 1}.normalized());
    ASSERT_TRUE(Copy("M", 0, true));
    const sheet::Sheet& copy = buffer.sheet(1);
    // Columns 1 to 7 of rows 2 to 5, but for column 6 (narrow).
    EXPECT_EQ(copy.text(1, 1), "Titre 1");
    EXPECT_EQ(copy.text(2, 1), "r2c1");
    // Row 5 is the fourth selected row and comes fifth after the headings; column 7 becomes 6
    // because just the narrow column 6 drops out before it.
    EXPECT_EQ(copy.text(5, 6), "r5c7");
    EXPECT_EQ(copy.lastCol(), 6);
    EXPECT_EQ(copy.pageSetup().printArea, (sheet::Range{1, 1, 5, 6}));
}

} // namespace
