/*
 * Brings an environment workbook with another number of sheets to the current layout, and copies
 * formats back onto it from a master. The conversions form a chain: seven sheets become eight,
 * eight become nine, and the last step fills up or cuts down to SheetCount. Each one tests the
 * sheet count first and does nothing when it does not apply, so they have to run in that order.
 * The ninth sheet is built from the eighth, which must therefore be filled by then.
 */
#include "estimate/environment/Conversions.h"

#include "estimate/environment/SheetMap.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

namespace environment {

namespace {

using startup::Text;

// One more than the last sheet number, 37, so it cannot be mistaken for a sheet of the
// environment.
constexpr int FreezeOnBordereau = 38; // a freeze setting naming the bill-of-quantities sheet

// Copies from cell (1, 1) and not from the first used cell, so that everything keeps its row and
// column. A first used row of 0 means an empty sheet, which leaves the target as it is.
void CopySheetInto(const sheet::Sheet& from, sheet::Sheet& to)
{
    const sheet::Range used = from.usedRange();
    if (used.row1 == 0)
        return;
    sheet::PasteRange(to, sheet::CopyRange(from, {1, 1, used.row2, used.col2}), 1, 1, sheet::PasteKind::All);
}

} // namespace

QString AddedFreeSheetName(int n)
{
    // The text numbers run in two blocks that skip 2815: sheet 28 gives 2806 + 8 = 2814, and sheet
    // 29 gives 2816.
    return Text(n <= 28 ? 2806 + (n - FirstFreeSheet) : 2816 + (n - 29));
}

void ConvertSevenSheetEnviron(sheet::Workbook& book, const sheet::Workbook& master)
{
    if (book.sheetCount() != 7 || master.sheetCount() < CurrencySheet)
        return;
    sheet::Sheet& page = book.insertSheet(CurrencySheet, Text(4769));
    CopySheetInto(master.sheet(CurrencySheet), page);
    page.setRowCount(104);
    page.setColCount(5);
    page.modifyFormat({1, 1, 104, 5}, [](sheet::CellFormat& f) {
        f.locked = true;
        f.hidden = false;
    });
    page.setFrozen(3, 0);
    page.setSelection(sheet::Range::cell(FirstKindRow, 1));
    page.setProtected(true);
}

void ConvertEightSheetEnviron(sheet::Workbook& book)
{
    if (book.sheetCount() != 8)
        return;
    sheet::Sheet& page = book.insertSheet(UserColumnSheet, Text(1465));
    CopySheetInto(book.sheet(CurrencySheet), page);
    page.setText(3, 1, Text(4879));
    page.setText(3, 2, Text(4969));
    page.setText(3, 3, Text(6640));
    page.setText(1, 1, Text(1643));
    page.setText(2, 1, Text(518));
    page.setColWidthChars256(2, 2, 15000);
    // Columns 4 and 5 came with the copied currencies page; this page keeps three columns.
    page.deleteCells({1, 4, sheet::MaxRows, 5}, sheet::Shift::Columns);
    page.setRowCount(63);
    page.setColCount(3);
    sheet::BorderSpec outline;
    outline.outline = 5;
    page.setBorders({3, 1, 63, 3}, outline);
    page.modifyFormat({1, 1, 63, 3}, [](sheet::CellFormat& f) {
        f.locked = true;
        f.hidden = false;
    });
    for (int row = FirstKindRow; row <= 63; ++row) {
        page.setRowHidden(row, row, false);
        // The number is the row less 3, padded to two digits: row 63 reads 60, and a result of 7
        // reads 07.
        page.setText(row, 1, QStringLiteral("%1").arg(row - 3, 2, 10, QLatin1Char('0')));
        page.setText(row, 2, QString());
        page.setNumber(row, 3, 0);
    }
    page.setFrozen(3, 0);
    page.setSelection(sheet::Range::cell(FirstKindRow, 1));
    page.setProtected(true);
    book.sheet(CurrencySheet).setSelection(sheet::Range::cell(FirstKindRow, 1));
}

bool AddMissingEnvironSheets(sheet::Workbook& book, estimatefile::EstimateOptions& options)
{
    const int n = book.sheetCount();
    if (n == SheetCount)
        return false;
    if (n < SheetCount) {
        const bool repaint = book.repaint();
        book.setRepaint(false);
        // A nine-sheet workbook gets 28 sheets, 10 to 37. With twelve sheets 25 are inserted, and
        // the former 10 to 12 become 35 to 37.
        book.insertSheets(FirstReservedSheet, SheetCount - n);
        for (int number = FirstReservedSheet; number <= 29; ++number) {
            sheet::Sheet& s = book.sheet(number);
            if (s.usedRange().row1 != 0)
                continue; // a former sheet moved here keeps its protection
            s.setProtected(false);
            s.modifyFormat(sheet::Range::wholeSheet(), [](sheet::CellFormat& f) {
                f.locked = false;
                f.hidden = false;
            });
            s.setSelection(sheet::Range::cell(1, 1));
            s.setProtected(true);
        }
        book.setShowTabs(false);
        // This covers former sheets that moved into the free range as well, so they lose their old
        // names. A name differing only in case is kept.
        for (int number = FirstFreeSheet; number <= SheetCount; ++number)
            if (book.sheet(number).name().compare(AddedFreeSheetName(number), Qt::CaseInsensitive) != 0)
                book.renameSheet(number, AddedFreeSheetName(number));
        book.setRepaint(repaint);
        return true;
    }
    // With 40 sheets, the three from 38 on are deleted.
    book.deleteSheets(SheetCount + 1, n - SheetCount);
    ui::MsgBox(Text(8427) + QStringLiteral("\n\n") + Text(8428), ui::vbExclamation);
    // The loop runs over pointers so that the options themselves are changed, not copies.
    for (qint16* freeze : {&options.SharedSheet1ToFreeze, &options.SharedSheet2ToFreeze, &options.SharedSheet3ToFreeze})
        if (*freeze == 58)
            *freeze = FreezeOnBordereau;
    return true;
}

void RepairEnvironFromMaster(sheet::Workbook& book, const sheet::Workbook& master)
{
    for (int n = LabourSheet; n <= UserColumnSheet; ++n) {
        try {
            const sheet::Sheet& from = master.sheet(n);
            sheet::Sheet& to = book.sheet(n);
            const sheet::Range used = from.usedRange();
            to.setProtected(false);
            // Only formats are pasted, so the values and formulas of `book` stay. An empty master
            // sheet brings nothing.
            if (used.row1 != 0)
                sheet::PasteRange(to, sheet::CopyRange(from, {1, 1, used.row2, used.col2}), 1, 1,
                                  sheet::PasteKind::Formats);
        } catch (const std::exception& error) {
            ui::MsgBox(QString::fromUtf8(error.what()), ui::vbOKOnly);
        }
    }
    for (int n : {FamilySheet, UserFieldSheet}) {
        if (n > book.sheetCount())
            continue;
        book.sheet(n).setText(1, 103, QStringLiteral(" "));
        book.sheet(n).setText(2, 103, QStringLiteral(" "));
    }
}

} // namespace environment
