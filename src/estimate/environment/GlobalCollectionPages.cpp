/*
 * Writes the sums of the global collection into the labour, supply, currency, user column and
 * summary sheets of the estimate's workbook. WriteKindPages fills the first two and hands back the
 * supply total; WriteCurrencyAndColumnPages fills the other three and reports whether more than
 * one currency is in use. In option mode a page first gets an extra block cloned from its own
 * columns, then its number formats, then one row per kind. Rows without sums are mostly hidden,
 * but the row of index 0 stays visible. Each page runs as a separate CollectStep, so an exception
 * abandons the rest of that page and the next one still runs.
 */
#include "estimate/environment/GlobalCollectionPages.h"

#include "estimate/environment/ListWriters.h"
#include "estimate/environment/PageFormats.h"
#include "estimate/environment/SheetMap.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/Workbook.h"
#include "startup/WindowSlots.h"

#include "startup/Globals.h"
#include <algorithm>
#include <array>

namespace environment {

namespace {

using startup::Text;

constexpr sheet::Color CollectGrey = 14540253;
constexpr sheet::Color CollectOrange = 12640511;
constexpr int CollectRed = 255;

// A step of a writer whose failure leaves the cell as it was.
template <typename F> void CollectStep(F&& step)
{
    // Nothing is rolled back: when a whole page is the step, the cells written before the
    // exception keep their new contents. Exceptions not derived from std::exception still pass
    // through.
    try {
        step();
    } catch (const std::exception&) {
    }
}

// Puts the row number in place of every # of the pattern, so "AE#*J#" for row 7 becomes "AE7*J7".
QString RowFormula(const char* pattern, int row)
{
    return QString::fromLatin1(pattern).replace(QLatin1String("#"), QString::number(row));
}

void ShowRow(sheet::Sheet& s, int row, bool shown)
{
    s.setRowHidden(row, row, !shown);
}

// The option block of columns first..last: the source columns copied in, the
// body grey, locked and empty, the heading bold and outlined across `headingLast`.
void OptionBlock(const CollectionPages& p, sheet::Sheet& s, int first, int last, int headingLast,
                 std::initializer_list<std::pair<sheet::Range, int>> sources, int bodyLastRow)
{
    // Each source goes to its target column at its own top row, so the copy lines up with the
    // original. The pasting must come before the greying, which empties the body and would
    // otherwise be undone by the pasted values. A copy that fails skips only its own columns.
    for (const auto& [source, col] : sources)
        CollectStep([&] { sheet::PasteRange(s, sheet::CopyRange(s, source), source.row1, col); });
    GreyCollectionBlock(p, s, {FirstKindRow, first, bodyLastRow, last}, {2, first, 2, headingLast}, CollectGrey);
}

// Without option mode the block's heading cell loses its outline.
void NoOptionBlock(sheet::Sheet& s, int first)
{
    s.setBorders(sheet::Range::cell(2, first), {.outline = int(sheet::LineStyle::None)});
}

// Fills one row per labour kind, index 0 included: amount in C, hours in D, hours divided by the
// units per hour in E. The two sums are gathered in the same loop and written below the rows, in
// C106 for the hours and C108 for the amounts; they take in hidden rows too.
void WriteLabourPage(const CollectionPages& p)
{
    sheet::Sheet& s = p.Book.sheet(LabourSheet);
    const CollectionSums& m = p.Sums;
    // Taken before the option block is pasted and put back once the rows are written, so that the
    // page keeps the user's selection.
    const sheet::Selection selection = s.selection();
    s.setText(1, 21, QString());
    if (p.OptionMode)
        OptionBlock(p, s, 31, 34, p.PriceMode == 0 ? 33 : 34, {{{1, 3, 104, 5}, 31}, {{1, 11, 104, 11}, 34}},
                    LastKindRow);
    else
        NoOptionBlock(s, 31);
    for (const sheet::Range& r : {sheet::Range{4, 3, 104, 3}, sheet::Range{4, 11, 104, 11},
                                  sheet::Range{4, 18, 104, 18}, sheet::Range::cell(108, 3), sheet::Range::cell(110, 3)})
        s.setNumberFormat(r, p.AmountFormat);
    s.setNumberFormat({4, 4, 104, 5}, p.HoursFormat);
    s.setNumberFormat(sheet::Range::cell(106, 3), p.HoursFormat);
    if (p.OptionMode) {
        s.setNumberFormat({4, 31, 104, 31}, p.AmountFormat);
        s.setNumberFormat({4, 34, 104, 34}, p.AmountFormat);
        s.setNumberFormat({4, 32, 104, 33}, p.HoursFormat);
    }
    double hours = 0, amount = 0;
    for (int t = 0; t < startup::KindCount; ++t) {
        const auto k = std::size_t(t);
        const int r = t + FirstKindRow;
        // Index 0 has no name of its own in the arrays' use here, so the text already in its row
        // is kept.
        if (t >= 1)
            s.setText(r, 2, WithoutBracketPrefixes(p.Arrays.HoursRateNames[p.Slot][k], true));
        const double perHour = p.Arrays.HoursRateUnitsPerHour[p.Slot][k];
        // The hours decide whether a row is seen, not the amount. In option mode, option hours
        // alone are enough to show it, so a kind used only in options still appears.
        bool shown = t == 0 || m.Hours[k] != 0;
        if (p.OptionMode) {
            s.setNumber(r, 32, m.OptHours[k]);
            s.setNumber(r, 31, m.OptLabour[k]);
            // A zero divisor writes 0 instead of dividing. With 16 hours and 8 units per hour the
            // cell gets 2.
            s.setNumber(r, 33, perHour == 0 ? 0 : m.OptHours[k] / perHour);
            if (p.PriceMode != 0)
                s.setFormula(r, 34, RowFormula(p.PriceMode == 1 ? "AE#*J#" : "AE#*I#", r));
            shown = shown || m.OptHours[k] != 0;
        }
        ShowRow(s, r, shown);
        s.setNumber(r, 4, m.Hours[k]);
        s.setNumber(r, 3, m.Labour[k]);
        s.setNumber(r, 5, perHour == 0 ? 0 : m.Hours[k] / perHour);
        s.setText(r, 6, p.Arrays.HoursRateUnitNames[p.Slot][k].trimmed());
        hours += m.Hours[k];
        amount += m.Labour[k];
    }
    s.setSelection(selection);
    s.setNumber(106, 3, hours);
    s.setNumber(108, 3, amount);
}

// Fills one row per supply kind and returns the sum of the supply amounts, which is also written
// to C106. The option amounts go to columns 18 and 19 and never enter that sum.
double WriteSupplyPage(const CollectionPages& p)
{
    sheet::Sheet& s = p.Book.sheet(SupplySheet);
    const CollectionSums& m = p.Sums;
    const sheet::Selection selection = s.selection();
    if (p.OptionMode)
        OptionBlock(p, s, 18, 21, p.PriceMode == 0 ? 20 : 21,
                    {{{1, 3, 104, 3}, 18}, {{1, 5, 104, 6}, 19}, {{1, 9, 104, 9}, 21}}, LastKindRow);
    else
        NoOptionBlock(s, 18);
    for (const sheet::Range& r : {sheet::Range{4, 17, 104, 17}, sheet::Range{4, 3, 104, 3}, sheet::Range{4, 5, 104, 5},
                                  sheet::Range{4, 9, 104, 9}, sheet::Range::cell(106, 3), sheet::Range::cell(108, 3)})
        s.setNumberFormat(r, p.AmountFormat);
    if (p.OptionMode) {
        s.setNumberFormat({4, 18, 104, 19}, p.AmountFormat);
        s.setNumberFormat({4, 21, 104, 21}, p.AmountFormat);
    }
    // Column F is unlocked for the numbered kinds so that its formula can be typed over. The cell
    // of index 0 is set apart, white and locked.
    FillRange(s, {FirstNumberedRow, 6, LastKindRow, 6}, CollectOrange);
    LockRange(s, {FirstNumberedRow, 6, LastKindRow, 6}, false);
    FillRange(s, sheet::Range::cell(FirstKindRow, 6), White);
    LockRange(s, sheet::Range::cell(FirstKindRow, 6), true);
    double total = 0;
    for (int k = 0; k < startup::KindCount; ++k) {
        const auto i = std::size_t(k);
        const int r = k + FirstKindRow;
        s.setNumber(r, 3, m.Supply[i]);
        s.setNumber(r, 5, m.Net[i]);
        s.setNumber(r, 17, m.Gross[i]);
        bool shown = k == 0 || m.Supply[i] != 0;
        if (k >= 1)
            s.setText(r, 2, p.Arrays.SupplyKindNames[p.Slot][i]);
        // Tested before the option sums can widen `shown`. The kinds skipped here have a supply of
        // 0, so the total is that of all kinds.
        if (shown)
            total += m.Supply[i];
        if (p.OptionMode) {
            s.setNumber(r, 18, m.OptSupply[i]);
            s.setNumber(r, 19, m.OptNet[i]);
            // S is the option net and R the option supply of the row, so 200 and 150 give 0.25; a
            // net of 0 gives 0 instead of a division error.
            s.setFormula(r, 20, RowFormula("IF(S#<>0,(S#-R#)/S#,0)", r));
            if (p.PriceMode != 0)
                s.setFormula(r, 21, RowFormula(p.PriceMode == 1 ? "R#*H#" : "R#*G#", r));
            shown = shown || m.OptSupply[i] != 0;
        }
        ShowRow(s, r, shown);
        // The same ratio for the main columns, net in E and supply in C, rounded to four decimals:
        // 300 and 200 give 0.3333. It is entered again at each run, so a value typed over it is
        // replaced.
        s.setFormula(r, 6, RowFormula("IF(E#<>0,ROUND((E#-C#)/E#,4),0)", r));
    }
    if (p.OptionMode)
        s.setFormula(TotalsRow, 20, QStringLiteral("IF(R104<>0,(S104-R104)/R104,0)"));
    s.setSelection(selection);
    s.setNumber(106, 3, total);
    return total;
}

} // namespace

double WriteKindPages(const CollectionPages& p, NameTotals& families)
{
    // Stays 0 when the supply page throws, since the assignment needs a normal return. The
    // families are completed afterwards in either case.
    double supplyTotal = 0;
    CollectStep([&] { WriteLabourPage(p); });
    CollectStep([&] { supplyTotal = WriteSupplyPage(p); });
    families.CompleteKindsUsed(4);
    return supplyTotal;
}

bool WriteCurrencyAndColumnPages(const CollectionPages& p)
{
    const CollectionSums& m = p.Sums;
    const QString master = p.MasterMoney.trimmed();
    // Shared by the steps below: the currency step sets it and the summary step reads it, so their
    // order matters. If the currency step throws, the summary works with what was found until
    // then.
    bool several = false;
    CollectStep([&] {
        sheet::Sheet& s = p.Book.sheet(CurrencySheet);
        QString reference = master;
        const sheet::Selection selection = s.selection();
        if (p.OptionMode) {
            OptionBlock(p, s, 8, 9, 9, {{{1, 3, 104, 4}, 8}}, LastKindRow);
            s.setColHidden(8, 9, false);
            // Repeats the caption of D3 over the option column, so the text written to D3 below
            // serves both.
            s.setFormula(3, 9, QStringLiteral("D3"));
        } else {
            NoOptionBlock(s, 8);
        }
        s.setNumberFormat({4, 3, 104, 4}, p.AmountFormat);
        if (p.OptionMode)
            s.setNumberFormat({4, 8, 104, 9}, p.AmountFormat);
        s.setSelection(selection);
        s.setText(3, 4, Text(4798) + QLatin1Char(' ') + master);
        for (int i = 0; i < startup::KindCount; ++i) {
            const auto k = std::size_t(i);
            const int r = i + FirstKindRow;
            const QString code = QString(p.Arrays.CurrencyCodes[p.Slot][k]).trimmed();
            const double rate = p.Arrays.CurrencyRates[p.Slot][k];
            s.setText(r, 2, code);
            // Index 0 is left out because its row stands for the master currency. The first used
            // currency whose code differs from the reference settles the answer: with EUR as
            // master, amounts in EUR leave it false and an amount in USD makes it true. Option
            // sums count here even outside option mode.
            if (!several && i >= 1 && (m.Currency[k] != 0 || m.OptCurrency[k] != 0)) {
                if (code.compare(reference, Qt::CaseInsensitive) != 0)
                    several = true;
                if (!reference.isEmpty())
                    reference = code;
            }
            s.setNumber(r, 3, m.Currency[k]);
            // Column C holds the amount in its own currency, column D the amount times the rate:
            // 100 at a rate of 1.2 gives 120.
            s.setNumber(r, 4, m.Currency[k] * rate);
            if (p.OptionMode) {
                s.setNumber(r, 8, m.OptCurrency[k]);
                s.setNumber(r, 9, m.OptCurrency[k] * rate);
            }
            ShowRow(s, r, m.Currency[k] != 0 || (p.OptionMode && m.OptCurrency[k] != 0));
        }
        // The loop treated index 0 like the others, so its row is corrected afterwards: shown even
        // without an amount, named after the master currency, and its amount in D entered without
        // a rate.
        ShowRow(s, FirstKindRow, true);
        if (!several && !reference.isEmpty() && reference != master)
            several = true;
        s.setText(2, 1, Text(1391));
        s.setText(FirstKindRow, 2, master);
        s.setNumber(FirstKindRow, 4, m.Currency[0]);
    });

    CollectStep([&] {
        sheet::Sheet& s = p.Book.sheet(UserColumnSheet);
        // Without user columns each row reads N/A with a value of 0. The return leaves only this
        // step; the summary cells are still written.
        if (!p.UserColumns) {
            for (int r = 4; r < 4 + UserColumnCount; ++r) {
                s.setText(r, 2, QStringLiteral("N/A"));
                s.setNumber(r, 3, 0);
            }
            return;
        }
        const sheet::Selection selection = s.selection();
        if (p.OptionMode) {
            CollectStep([&] { sheet::PasteRange(s, sheet::CopyRange(s, {1, 3, 63, 3}), 1, 4); });
            FillRange(s, {4, 4, 63, 4}, CollectGrey);
            LockRange(s, {4, 4, 63, 4}, true);
            s.clear({4, 4, 63, 4}, sheet::ClearKind::Contents);
            s.modifyFormat(sheet::Range::cell(2, 4), [](sheet::CellFormat& f) {
                f.font.bold = true;
                f.alignment.horizontal = sheet::HAlign::Center;
                f.alignment.vertical = sheet::VAlign::Center;
                f.alignment.wrap = true;
            });
            FillRange(s, sheet::Range::cell(2, 4), CollectGrey);
            s.setText(2, 4, Text(p.Hat ? 8142 : 7246));
            s.setColHidden(4, 4, false);
            s.setColWidth(4, 4, s.colWidth(3));
        } else {
            NoOptionBlock(s, 4);
        }
        // The height is fitted after the caption, the wrapping and the column width are set,
        // because it depends on all three.
        s.autoFitRows(2, 2);
        s.setNumberFormat({4, 3, 63, 4}, p.AmountFormat);
        s.setSelection(selection);
        for (int j = 0; j < UserColumnCount; ++j) {
            const auto& def = p.Arrays.ViewColumnDefs[p.Slot][std::size_t(FirstUserColumn + j)];
            const int r = j + 4;
            // A field position outside 1 to 256 means the column has no field to name; its value
            // is written all the same.
            const bool shown = def.PositionOfField >= 1 && def.PositionOfField <= 256;
            s.setText(r, 2, shown ? def.ShownFieldName : QStringLiteral("N/A"));
            // The marker stands for a sum that has no value and must not reach the sheet as a
            // number. The option cell follows the marker of the main sum and is not tested on its
            // own.
            const bool none = m.Columns[std::size_t(j)] == NoValueMarker;
            if (none)
                s.setText(r, 3, Text(2456));
            else
                s.setNumber(r, 3, m.Columns[std::size_t(j)]);
            if (p.OptionMode) {
                if (none)
                    s.setText(r, 4, Text(2456));
                else
                    s.setNumber(r, 4, m.OptColumns[std::size_t(j)]);
            }
        }
    });

    CollectStep([&] {
        sheet::Sheet& s = p.Book.sheet(SummarySheet);
        s.clear({9, 7, 9, 9});
        // The clamp keeps the index inside the three captions. The cell counts from 1, so price
        // mode 0 is written as 1, and a mode of 5 is taken as 2 and written as 3.
        const int mode = std::clamp(p.PriceMode, 0, 2);
        s.setNumber(9, 7, mode + 1);
        s.setText(9, 8, Text(std::array{2433, 2430, 1613}[std::size_t(mode)]));
        s.modifyFormat({9, 7, 9, 9}, [](sheet::CellFormat& f) {
            f.font.name = QStringLiteral("Arial");
            f.font.size = 200;
            f.font.italic = true;
            f.font.color = CollectRed;
        });
        // What the tasks cost beyond the kind pages, which the cost price in H7 adds.
        const CollectionSums& m = p.Sums;
        double kinds = 0;
        for (std::size_t k = 0; k < m.Supply.size(); ++k)
            kinds += m.Supply[k] + m.Labour[k];
        // Task costs of 1000 with 50 typed and 940 in the kinds leave 10 here. Typed costs are
        // taken out because they have a cell of their own.
        s.setNumber(RoundingsRow, RoundingsCol, m.TaskCosts - m.TypedCosts - kinds);
        s.setNumber(TypedCostsRow, TypedCostsCol, m.TypedCosts);
        for (const auto& cell :
             {sheet::Range::cell(RoundingsRow, RoundingsCol), sheet::Range::cell(TypedCostsRow, TypedCostsCol)})
            s.setNumberFormat(cell, QStringLiteral("#,##0.00")); // with the cents, as H7
        if (several) {
            s.setText(8, 3, Text(5326));
            s.setText(9, 3, Text(523));
        } else {
            s.setText(8, 3, Text(4812) + QLatin1Char(' ') + master);
            s.setText(9, 3, QString());
        }
    });
    return several;
}

// Used by OptionBlock on columns that were just pasted. Clearing only the contents of the body is
// meant to keep the pasted formats. The caption goes into the first heading cell, and centring
// across spreads it over the heading's columns without merging them.
void GreyCollectionBlock(const CollectionPages& pages, sheet::Sheet& sheet, const sheet::Range& body,
                         const sheet::Range& heading, sheet::Color grey)
{
    FillRange(sheet, body, grey);
    LockRange(sheet, body, true);
    sheet.clear(body, sheet::ClearKind::Contents);
    sheet.modifyFormat(heading, [](sheet::CellFormat& f) {
        f.font.bold = true;
        f.alignment.horizontal = sheet::HAlign::CenterAcross;
        f.alignment.vertical = sheet::VAlign::Center;
    });
    sheet.setBorders(heading, {.outline = int(sheet::LineStyle::Thin)});
    FillRange(sheet, heading, grey);
    sheet.setText(heading.row1, heading.col1, startup::Text(pages.Hat ? 8142 : 7246));
}

} // namespace environment
