// Sheets 5, 6 and 7 of the global collection and its closing checks.
#include "estimate/environment/GlobalCollectionPages.h"

#include "estimate/environment/PageFormats.h"
#include "estimate/environment/SheetMap.h"
#include "estimate/environment/SheetNames.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

namespace environment {

namespace {

using startup::Text;

constexpr sheet::Color NamesGrey = 14540253;
constexpr sheet::Color NamesOrange = 12640511;
// Slot n stands in row n + 4, so slot 0 is in row 4 and slot 249 in row 253; the others row
// follows at 254 and the totals row at 255. The literal 254 in the formulas below depends on this
// layout.
constexpr int NamesRow = 4;    // slot 0
constexpr int OthersRow = 254; // position 250
constexpr int NamesTotalsRow = 255;
constexpr int ColumnWidth = 4000;
constexpr int HourColumnWidth = 2560;
// Columns of sheets 6 and 7.
enum NamedCol : int {
    NamedSupply = 2,
    // The hour columns have to end before NamedLabour: the page formats columns 3 to 102 as hours,
    // which leaves room for kinds 0 to 99.
    FirstHourCol = 3, // labour kind t in column t + 3
    NamedLabour = 103,
    NamedSellSupply = 104,
    NamedSellLabour = 105,
    // The four option columns repeat the order of columns 2, 103, 104 and 105. WriteNamedPage
    // relies on this when it pastes those columns here in two blocks.
    NamedOptSupply = 106,
    NamedOptLabour = 107,
    NamedOptSellSupply = 108,
    NamedOptSellLabour = 109,
    NamedSelling = 110,
};

// A step whose failure leaves the sheet as it was.
template <typename F> void NamesStep(F&& step)
{
    // Only exceptions derived from std::exception are swallowed. Nothing here undoes what the step
    // did before it threw, and the caller carries on with its next statement.
    try {
        step();
    } catch (const std::exception&) {
    }
}

// Puts the row number in place of each # of the pattern: "IF(C#<>0,1,0)" for row 4 becomes
// "IF(C4<>0,1,0)". A pattern can therefore not hold a literal #.
QString FormulaAt(const char* pattern, int row)
{
    return QString::fromLatin1(pattern).replace(QLatin1String("#"), QString::number(row));
}

// A selling-price cell: the amount in the selling-price pass, NA() in the main pass with Disp.
void SellingCell(const CollectionPages& p, sheet::Sheet& s, int row, int col, double amount)
{
    // In the main pass without Disp the cell is left untouched. The NA() of the main pass is a
    // placeholder that the selling-price pass overwrites with the amount.
    if (p.SellingPass)
        s.setNumber(row, col, amount);
    else if (p.Disp)
        s.setFormula(row, col, QStringLiteral("NA()"));
}

// The heading in row 2 may end further left than the body of rows 4 to 254: without Disp the
// supplier option block has its heading over columns 20 to 25 while its body runs to 27.
void HeadingBlock(const CollectionPages& p, sheet::Sheet& s, int first, int headingLast, int bodyLast)
{
    GreyCollectionBlock(p, s, {NamesRow, first, OthersRow, bodyLast}, {2, first, 2, headingLast}, NamesGrey);
}

// Rows 4..last sorted by name, their top borders taken off below the first; then a defined name per row.
void SortAndName(const CollectionPages& p, sheet::Sheet& s, int lastRow, int lastCol, int prefixEntry)
{
    // With a single named row, or none (lastRow is then 0), there is nothing to sort. The sort
    // covers every column up to lastCol so that amounts and formulas move along with their name.
    if (!p.Naming && lastRow > NamesRow) {
        const sheet::Selection selection = s.selection();
        NamesStep([&] {
            s.sort({NamesRow, 1, lastRow, lastCol}, true, {{1, true}});
            sheet::BorderSpec noTop;
            noTop.top = int(sheet::LineStyle::None);
            s.setBorders({NamesRow + 1, 1, lastRow, lastCol}, noTop);
        });
        s.setSelection(selection);
    }
    // This has to follow the sort, because a defined name points at a fixed row. The names are
    // read back from the cells rather than from the slots, so they fit the rows even when the sort
    // step failed.
    const QString target = SheetReference(s.name()) + QStringLiteral("$A$");
    for (int r = NamesRow; r <= lastRow; ++r) {
        const QString name = s.text(r, 1).trimmed().toUpper();
        if (name.isEmpty())
            continue;
        // Each name gets its own step, so one that the workbook refuses does not keep the
        // following rows from being named.
        NamesStep(
            [&] { p.Book.defineName(Text(prefixEntry) + MakeValidDefinedName(name), target + QString::number(r)); });
    }
}

// Fills the supplier sheet in slot order and leaves the sorting to SortAndName at the end. The
// option block lies 18 columns to the right of the main one: gross, net and supply in 2, 3, 4 and
// 20, 21, 22; labour and the two selling amounts in 7, 8, 9 and 25, 26, 27.
void WriteSupplierPage(const CollectionPages& p, double supplyTotal)
{
    sheet::Sheet& s = p.Book.sheet(SupplierSheet);
    if (!p.Suppliers) {
        s.setRowHidden(NamesRow, OthersRow, true);
        return;
    }
    const NameTotals& n = p.Sums.Suppliers;
    if (p.Disp)
        s.setColWidth(7, 7, ColumnWidth);
    const sheet::Selection selection = s.selection();
    // Column 6 is unlocked and orange for the slot rows only. The others row stays locked and
    // white, and no formula is written into its column 6 below.
    FillRange(s, {NamesRow, 6, OthersRow - 1, 6}, NamesOrange);
    LockRange(s, {NamesRow, 6, OthersRow - 1, 6}, false);
    FillRange(s, sheet::Range::cell(OthersRow, 6), White);
    LockRange(s, sheet::Range::cell(OthersRow, 6), true);
    if (p.OptionMode) {
        // The copy comes before any amount is written, so the option block takes over the layout
        // of columns 2 to 9 and its own figures then replace the pasted ones.
        NamesStep([&] { sheet::PasteRange(s, sheet::CopyRange(s, {1, 2, NamesTotalsRow, 9}), 1, 20); });
        HeadingBlock(p, s, 20, p.Disp ? 27 : 25, 27);
    } else {
        s.setBorders(sheet::Range::cell(2, 20), {.outline = int(sheet::LineStyle::None)});
    }
    s.setNumberFormat({NamesRow, 2, NamesTotalsRow, 4}, p.AmountFormat);
    s.setNumberFormat({NamesRow, 7, NamesTotalsRow, 9}, p.AmountFormat);
    if (p.OptionMode) {
        s.setNumberFormat({NamesRow, 20, NamesTotalsRow, 22}, p.AmountFormat);
        s.setNumberFormat({NamesRow, 25, NamesTotalsRow, 27}, p.AmountFormat);
    }
    s.setSelection(selection);
    int lastRow = 0;
    const auto amounts = [&](int r, std::size_t at) {
        s.setNumber(r, 3, n.Net[at]);
        s.setNumber(r, 4, n.Supply[at]);
        s.setNumber(r, 2, n.Gross[at]);
        s.setNumber(r, 7, n.Labour[at]);
        if (p.OptionMode) {
            s.setNumber(r, 21, n.OptNet[at]);
            s.setNumber(r, 22, n.OptSupply[at]);
            s.setNumber(r, 20, n.OptGross[at]);
            s.setNumber(r, 25, n.OptLabour[at]);
        }
        SellingCell(p, s, r, 8, n.SellSupply[at]);
        SellingCell(p, s, r, 9, n.SellLabour[at]);
        if (p.OptionMode) {
            SellingCell(p, s, r, 26, n.OptSellSupply[at]);
            SellingCell(p, s, r, 27, n.OptSellLabour[at]);
        }
    };
    // All 250 slots are written, named or not: a free slot gets an empty name and a hidden row,
    // which also clears what the row held before.
    for (int slot = 0; slot < NameSlotCount; ++slot) {
        const int r = slot + NamesRow;
        const QString name = n.Names[std::size_t(slot)].toUpper();
        s.setText(r, 1, name);
        s.setRowHidden(r, r, name.isEmpty());
        if (!name.isEmpty())
            lastRow = r;
        amounts(r, std::size_t(slot));
        // The share by which supply lies below net, to four decimals: net 200 and supply 150 give
        // (200 - 150) / 200 = 0.25. The test on C keeps a zero net from dividing by zero.
        s.setFormula(r, 6, FormulaAt("IF(C#<>0,ROUND((C#-D#)/C#,4),0)", r));
        if (p.OptionMode) {
            s.setFormula(r, 24, FormulaAt("IF(U#<>0,ROUND((U#-V#)/U#,4),0)", r));
            // The same calculation one step earlier, from gross (T) to net (U): gross 250 and net
            // 200 give 0.2.
            s.setFormula(r, 23, FormulaAt("IF(T#<>0,ROUND((T#-U#)/T#,4),0)", r));
        }
    }
    amounts(OthersRow, std::size_t(OthersPosition));
    if (p.OptionMode) {
        s.setFormula(OthersRow, 24, QStringLiteral("IF(U254<>0,ROUND((U254-V254)/U254,4),0)"));
        s.setFormula(OthersRow, 23, QStringLiteral("IF(T254<>0,ROUND((T254-U254)/T254,4),0)"));
    }
    if (!p.SellingPass) {
        s.setNumber(257, 2, supplyTotal);
        s.setNumberFormat(sheet::Range::cell(257, 2), p.AmountFormat);
    }
    s.setColWidth(7, 9, ColumnWidth);
    s.setColHidden(8, 9, !p.Disp);
    // Columns 10 to 19 are the gap between the main block and the option block. They are hidden
    // because the column count below must reach past them.
    if (p.OptionMode)
        s.setColHidden(10, 19, true);
    s.setColCount(p.OptionMode ? (p.Disp ? 27 : 25) : (p.Disp ? 9 : 7));
    SortAndName(p, s, lastRow, 27, 5539);
    // The others row is shown even when its amounts are zero. The loop above stops at row 253, so
    // nothing else here would bring it back after a run that hid rows 4 to 254.
    s.setRowHidden(OthersRow, OthersRow, false);
}

void WriteNamedRow(const CollectionPages& p, sheet::Sheet& s, const NameTotals& n, int r, std::size_t at)
{
    s.setNumber(r, NamedSupply, n.Supply[at]);
    s.setNumber(r, NamedLabour, n.Labour[at]);
    if (p.OptionMode) {
        s.setNumber(r, NamedOptSupply, n.OptSupply[at]);
        s.setNumber(r, NamedOptLabour, n.OptLabour[at]);
    }
    SellingCell(p, s, r, NamedSellSupply, n.SellSupply[at]);
    SellingCell(p, s, r, NamedSellLabour, n.SellLabour[at]);
    SellingCell(p, s, r, NamedSelling, n.Selling[at]);
    if (p.OptionMode) {
        SellingCell(p, s, r, NamedOptSellSupply, n.OptSellSupply[at]);
        SellingCell(p, s, r, NamedOptSellLabour, n.OptSellLabour[at]);
    }
    // Hours of a kind not flagged in KindsUsed are written as 0, so a kind's flag must be set
    // before the row is written.
    for (int t = 0; t < startup::KindCount; ++t)
        s.setNumber(r, FirstHourCol + t, n.KindsUsed[std::size_t(t)] ? n.Hours[at][std::size_t(t)] : 0);
}

// Shared by the family and the user-field sheets, which have the same columns. Formats and option
// columns are prepared first, then the slots are written, the hour columns sized, and the rows
// sorted and named last.
void WriteNamedPage(const CollectionPages& p, int number, const NameTotals& n, bool on, int prefixEntry)
{
    sheet::Sheet* page = nullptr;
    NamesStep([&] { page = &p.Book.sheet(number); });
    if (!page)
        return; // a workbook without the sheet
    sheet::Sheet& s = *page;
    if (!on) {
        // A dimension that is switched off keeps its sheet, with the name rows hidden and only a
        // few hour columns left open.
        s.setRowHidden(NamesRow, OthersRow, true);
        s.setColWidth(4, 8, HourColumnWidth);
        s.setColWidth(9, 106, 0);
        return;
    }
    const sheet::Selection selection = s.selection();
    if (p.OptionMode) {
        NamesStep([&] {
            // Two pastes are needed because the sources are not adjacent: column 2 goes to 106,
            // and columns 103 to 105 go to 107 to 109.
            sheet::PasteRange(s, sheet::CopyRange(s, {1, 2, NamesTotalsRow, 2}), 1, NamedOptSupply);
            sheet::PasteRange(s, sheet::CopyRange(s, {1, NamedLabour, NamesTotalsRow, NamedSellLabour}), 1,
                              NamedOptLabour);
        });
        HeadingBlock(p, s, NamedOptSupply, p.Disp ? NamedOptSellLabour : NamedOptLabour, NamedOptSellLabour);
    } else {
        s.setBorders({2, NamedOptSupply, 2, NamedSelling}, {.outline = int(sheet::LineStyle::None)});
    }
    if (!p.SellingPass) {
        s.setNumberFormat({NamesRow, 2, NamesTotalsRow, 2}, p.AmountFormat);
        s.setNumberFormat({NamesRow, NamedLabour, NamesTotalsRow, NamedOptSellLabour}, p.AmountFormat);
        s.setNumberFormat({NamesRow, FirstHourCol, NamesTotalsRow, 102}, p.HoursFormat);
    }
    s.setSelection(selection);
    int lastRow = 0;
    for (int slot = 0; slot < NameSlotCount; ++slot) {
        const int r = slot + NamesRow;
        const QString& name = n.Names[std::size_t(slot)];
        s.setText(r, 1, name);
        s.setRowHidden(r, r, name.isEmpty());
        if (!name.isEmpty())
            lastRow = r;
        WriteNamedRow(p, s, n, r, std::size_t(slot));
    }
    WriteNamedRow(p, s, n, OthersRow, std::size_t(OthersPosition));
    if (p.OptionMode)
        for (int col = NamedOptSupply; col <= NamedOptSellLabour; ++col) {
            const QString letters = startup::ColumnNumberToLetters(col);
            s.setFormula(NamesTotalsRow, col, QStringLiteral("SUM(%14:%1254)").arg(letters));
        }
    s.setRowHidden(OthersRow, OthersRow, false);
    int shown = 0;
    for (int t = 0; t < startup::KindCount; ++t) {
        const bool used = n.KindsUsed[std::size_t(t)];
        shown += used ? 1 : 0;
        s.setColWidth(FirstHourCol + t, FirstHourCol + t, used ? HourColumnWidth : 0);
    }
    // Opens unused kinds from kind 0 upward until three hour columns are visible. With only kind 5
    // used, shown starts at 1 and kinds 0 and 1 are opened, so columns 3, 4 and 8 show.
    for (int t = 0; t < startup::KindCount && shown < 3; ++t)
        if (!n.KindsUsed[std::size_t(t)]) {
            s.setColWidth(FirstHourCol + t, FirstHourCol + t, HourColumnWidth);
            ++shown;
        }
    // The selling-price columns follow Disp; the option columns keep their state.
    s.setColWidth(NamedLabour, NamedSelling, ColumnWidth);
    if (p.OptionMode) {
        s.setColHidden(NamedSellSupply, NamedSellLabour, !p.Disp);
        s.setColCount(p.Disp ? NamedSelling : NamedOptLabour);
    } else if (p.Disp) {
        s.setColHidden(NamedSellSupply, NamedSellLabour, false);
        // NamedSelling (110) stands to the right of the option columns, so the column count cannot
        // cut them off here; they have to be hidden one block at a time.
        s.setColHidden(NamedOptSupply, NamedOptSellLabour, true);
        s.setColCount(NamedSelling);
    } else {
        s.setColCount(NamedLabour);
    }
    SortAndName(p, s, lastRow, NamedSelling, prefixEntry);
}

// The directive must be the whole cell text, apart from surrounding blanks and case: " {hiderow} "
// counts, "{HIDEROW} x" does not.
bool DirectiveIs(const sheet::Sheet& s, int row, int col, const char* directive)
{
    return s.text(row, col).trimmed().compare(QLatin1String(directive), Qt::CaseInsensitive) == 0;
}

// A marker in row 1 picks the column that holds the row directives, and a marker in column 1 picks
// the row that holds the column directives. With {SCANROWS} in D1, a {HIDEROW} in D7 hides row 7.
// Only the first marker of each sort counts, it is searched for in the first 256 cells, and rows
// or columns without a directive keep their state.
void ScanDirectives(sheet::Sheet& s)
{
    const int lastRow = s.lastRow();
    const int lastCol = s.lastCol();
    for (int c = 1; c <= 256; ++c)
        if (DirectiveIs(s, 1, c, "{SCANROWS}")) {
            for (int r = 1; r <= lastRow; ++r) {
                if (DirectiveIs(s, r, c, "{HIDEROW}"))
                    s.setRowHidden(r, r, true);
                else if (DirectiveIs(s, r, c, "{SHOWROW}"))
                    s.setRowHidden(r, r, false);
            }
            break;
        }
    for (int r = 1; r <= 256; ++r)
        if (DirectiveIs(s, r, 1, "{SCANCOLUMNS}")) {
            for (int c = 1; c <= lastCol; ++c) {
                if (DirectiveIs(s, r, c, "{HIDECOLUMN}"))
                    s.setColHidden(c, c, true);
                else if (DirectiveIs(s, r, c, "{SHOWCOLUMN}"))
                    s.setColHidden(c, c, false);
            }
            break;
        }
}

// The definitions the workbook writes for a reference that no longer holds.
const QString BrokenReferenceMark = QStringLiteral("#REF!");

} // namespace

// Replaces characters one for one and then uppercases: "a+b / 50%" becomes "APB_D_50P". Characters
// outside the table pass through unchanged, and defineName has the last word on them.
QString MakeValidDefinedName(QString text)
{
    static const std::pair<QChar, QChar> replacements[] = {{u' ', u'_'}, {u'+', u'P'},  {u'-', u'M'}, {u'*', u'M'},
                                                           {u'/', u'D'}, {u'\\', u'D'}, {u'%', u'P'}, {u'!', u'I'},
                                                           {u'?', u'I'}, {u'&', u'E'}};
    for (const auto& [from, to] : replacements)
        text.replace(from, to);
    return text.toUpper();
}

void WriteNamePages(const CollectionPages& p, NameTotals& userFields, double supplyTotal)
{
    NamesStep([&] { WriteSupplierPage(p, supplyTotal); });
    NamesStep([&] { WriteNamedPage(p, FamilySheet, p.Sums.Families, p.Families, 5538); });
    // The flags are completed before the page is written, since they decide both the hours written
    // and the column widths. The selling-price pass takes them as it receives them.
    if (!p.SellingPass)
        userFields.CompleteKindsUsed(4);
    NamesStep([&] { WriteNamedPage(p, UserFieldSheet, userFields, p.UserFields, 5540); });
}

// A quoted text constant, used as a name's whole definition. NeutraliseBrokenNames writes it and
// DeleteNeutralisedNames recognises it by comparison, so both must build it here.
QString NeutralisedNameDefinition()
{
    return QLatin1Char('"') + Text(105) + QLatin1Char('"');
}

void NeutraliseBrokenNames(sheet::Workbook& book)
{
    for (int i = book.nameCount() - 1; i >= 0; --i)
        NamesStep([&] {
            const sheet::DefinedName& name = book.nameAt(i);
            // Names with a scope are left alone, here and in DeleteNeutralisedNames.
            if (name.name.trimmed().isEmpty() || name.scope)
                return;
            // Redefining keeps the name itself in place, so formulas that use it get the text
            // constant instead of a broken reference.
            if (name.definition.contains(BrokenReferenceMark, Qt::CaseInsensitive))
                book.defineName(name.name, NeutralisedNameDefinition());
        });
}

void DeleteNeutralisedNames(sheet::Workbook& book)
{
    const QString neutral = NeutralisedNameDefinition();
    // Runs from the last name down, so that a deletion does not shift the names still to be
    // visited.
    for (int i = book.nameCount() - 1; i >= 0; --i)
        NamesStep([&] {
            const sheet::DefinedName& name = book.nameAt(i);
            // The match is on the definition alone, whoever wrote it. The name is copied first
            // because the reference points into the entry being deleted.
            if (!name.scope && name.definition.compare(neutral, Qt::CaseInsensitive) == 0)
                book.deleteName(QString(name.name));
        });
}

void RunCellDirectives(sheet::Workbook& book, qint32 secondEnvirWord, qint32 thirdEnvirWord, bool severalCurrencies)
{
    NamesStep([&] {
        sheet::Sheet& summary = book.sheet(SummarySheet);
        ScanDirectives(summary);
        // Applied after the directives, to C8 and C9 of the summary; the font colour turns red
        // when there are several currencies.
        summary.modifyFormat({8, 3, 9, 3}, [&](sheet::CellFormat& f) {
            f.alignment.horizontal = sheet::HAlign::Center;
            f.alignment.vertical = sheet::VAlign::Center;
            f.alignment.wrap = false;
            f.font.name = QStringLiteral("Arial");
            f.font.size = 160;
            f.font.bold = true;
            f.font.color = severalCurrencies ? Red : Black;
        });
    });
    NamesStep([&] { ScanDirectives(book.sheet(FreeSheet)); });
    for (int number = FirstFreeSheet; number <= SheetCount && number <= book.sheetCount(); ++number) {
        // The switches of the free sheets span two words: up to sheet 28 the bit moves up from
        // FirstFreeSheetTab in the second, and from sheet 29 it restarts at bit 0 of the third, so
        // sheet 30 is tested with the value 2.
        const bool on = number <= 28 ? (secondEnvirWord & (bits::FirstFreeSheetTab << (number - FirstFreeSheet)))
                                     : (thirdEnvirWord & (1 << (number - 29)));
        if (on)
            NamesStep([&] { ScanDirectives(book.sheet(number)); });
    }
}

// Looks for the master currency on the currency sheet and reports a problem to the user; it
// changes nothing in the workbook.
void CheckBaseCurrency(sheet::Workbook& book, const QString& masterMoney)
{
    const QString master = masterMoney.trimmed().toUpper();
    bool found = false;
    NamesStep([&] {
        const sheet::Sheet& s = book.sheet(CurrencySheet);
        for (int r = FirstNumberedRow; r <= LastKindRow; ++r) {
            if (s.text(r, CurrencyCodeCol).trimmed().toUpper() != master)
                continue;
            // Rate and inverse must both be 1 once rounded to 7 decimals: 1.00000004 passes,
            // 1.0000002 brings up the message. Only the first row with the master code is checked.
            if (startup::RoundToDecimals(s.number(r, CurrencyRateCol), 7) != 1 ||
                startup::RoundToDecimals(s.number(r, CurrencyInverseCol), 7) != 1)
                ui::MsgBox(Text(3910) + QStringLiteral("\r\r") + Text(5739), ui::vbCritical, Text(2494));
            found = true;
            break;
        }
        // Reached without a match in the numbered rows: the code standing in FirstKindRow gets a
        // message of its own. The test for an empty master keeps a blank code from matching a
        // blank cell.
        if (!found && s.text(FirstKindRow, CurrencyCodeCol).trimmed().toUpper() == master && !master.isEmpty())
            ui::MsgBox(Text(3503) + QStringLiteral("\r\r") + Text(5739), ui::vbCritical, Text(2494));
    });
}

} // namespace environment
