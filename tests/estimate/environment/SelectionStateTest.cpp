/*
 * Checks what the window offers for the current selection: which box EnvironCellBox chooses from
 * the sheet, the active cell and the price mode, and whether the print tools apply to the current
 * sheet. Both functions read the selection from the workbook, so the current sheet and, for the
 * box, the active cell are set before each call.
 */
#include "EnvironmentFixture.h"

#include "estimate/environment/PriceModes.h"
#include "estimate/environment/SelectionState.h"
#include "estimate/environment/SheetMap.h"

namespace environment {
namespace {

TEST_F(EnvironmentTest, CellBoxFollowsTheSheetTheCellAndThePriceMode)
{
    Open();
    sheet::Workbook& book = window.book;
    struct Case {
        int sheet, row, col, mode;
        CellBox box;
    };
    // The same cell can change with the mode: row 4, column 9 of the labour page gives a notice in
    // mode 0 but no box in mode 2, where the kind's coefficient is typed into the cell itself.
    const Case cases[] = {
        {FreeSheet, 1, 1, 0, CellBox::Hidden},
        {SummarySheet, 7, 3, 2, CellBox::Hidden},
        // The coefficient and the margin are computed: the box names the price mode's own input.
        {SummarySheet, 10, 3, 0, CellBox::PriceFromSellingPrice},
        {SummarySheet, 10, 8, 1, CellBox::PriceFromSellingPrice},
        {SummarySheet, 10, 3, 2, CellBox::PriceFromKinds},
        {LabourSheet, 5, 2, 0, CellBox::Hidden},
        {LabourSheet, 5, 6, 1, CellBox::Value},
        {LabourSheet, 4, 9, 0, CellBox::Notice},
        {LabourSheet, 4, 9, 2, CellBox::Hidden},
        {LabourSheet, 6, 10, 2, CellBox::Notice},
        {LabourSheet, 5, 21, 0, CellBox::Value},
        {LabourSheet, 5, 20, 0, CellBox::Hidden},
        {LabourSheet, 3, 2, 0, CellBox::Notice},
        {LabourSheet, 5, 23, 0, CellBox::Notice},
        {SupplySheet, 5, 7, 0, CellBox::Notice},
        {CurrencySheet, 5, 2, 0, CellBox::Hidden},
        {CurrencySheet, 5, 6, 0, CellBox::Value},
        {CurrencySheet, 4, 2, 0, CellBox::Notice},
        {7, 10, 10, 0, CellBox::Notice},
        {25, 3, 3, 0, CellBox::Hidden},
    };
    for (const Case& c : cases) {
        book.setCurrentSheet(c.sheet);
        book.sheet(c.sheet).setActiveCell(c.row, c.col);
        EXPECT_EQ(EnvironCellBox(book, c.mode), c.box) << c.sheet << " " << c.row << "," << c.col << " mode " << c.mode;
    }

    // In mode 1 a coefficient still holding its automatic formula shows "Auto"; a typed one shows nothing.
    ApplyPriceModeFormulas(book, Dispatch);
    book.setCurrentSheet(SupplySheet);
    book.sheet(SupplySheet).setActiveCell(6, 8);
    EXPECT_EQ(EnvironCellBox(book, Dispatch), CellBox::Auto);
    // setNumber replaces the formula that ApplyPriceModeFormulas wrote, and with the formula gone
    // the box turns from Auto to Hidden.
    book.sheet(SupplySheet).setNumber(6, 8, 1.4);
    EXPECT_EQ(EnvironCellBox(book, Dispatch), CellBox::Hidden);
}

TEST_F(EnvironmentTest, PrintToolsApplyToFreeSheetsThatAreNotLocked)
{
    Open();
    sheet::Workbook& book = window.book;
    window.options.EnvironIsLocked = true;
    // The string has one character for each sheet, counted from 1. The X after 20 blanks locks
    // sheet 21; sheet 22 lies past the end and counts as unlocked.
    window.options.SharedLockEnvironString = QString(20, QLatin1Char(' ')) + QStringLiteral("X");
    book.setCurrentSheet(21);
    EXPECT_FALSE(PrintToolsEnabled(book, window.options));
    book.setCurrentSheet(22);
    EXPECT_TRUE(PrintToolsEnabled(book, window.options));
    book.setCurrentSheet(LabourSheet);
    EXPECT_FALSE(PrintToolsEnabled(book, window.options));
}

} // namespace
} // namespace environment
