/*
 * Lays out the pages of the environment workbook again from the slot's arrays and the estimate's
 * options: fills, locks, borders, widths, headings, formulas and visible columns.
 * RebuildEnvironSheets drives the page functions in a fixed order with repainting and
 * recalculation off, then recalculates and compares the rates once more. The order counts, because
 * the labour page settles the base currency that the currency page writes and the headings read
 * back. Within a page later calls override earlier ones, so broad fills and locks come first and
 * their exceptions after them.
 */
#include "estimate/environment/Rebuild.h"

#include "estimate/calc/MinuteRebind.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/ListColumnPages.h"
#include "estimate/environment/PageFormats.h"
#include "estimate/environment/Rates.h"
#include "estimate/environment/SheetMap.h"
#include "estimate/environment/SheetNames.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowServices.h"
#include "startup/WindowSlots.h"

namespace environment {

namespace {

using startup::Text;

// Thin lines around every cell of the heading to the totals row, then only
// outline and verticals over the data rows.
void FrameLines(sheet::Sheet& s, int lastCol, int dataFirst, int dataLast, int totalsRow, int firstCol = 1)
{
    sheet::BorderSpec all;
    all.outline = 1;
    all.insideHorizontal = 1;
    all.insideVertical = 1;
    // Draws every line first; the second setBorders then takes the horizontal lines out of the
    // data rows again. In the other order they would come back.
    s.setBorders({3, firstCol, totalsRow, lastCol}, all);
    sheet::BorderSpec data;
    data.outline = 1;
    data.insideHorizontal = 0;
    data.insideVertical = 1;
    s.setBorders({dataFirst, firstCol, dataLast, lastCol}, data);
    s.modifyFormat({3, firstCol, 3, lastCol}, [](sheet::CellFormat& f) {
        f.alignment.horizontal = sheet::HAlign::Center;
        f.alignment.vertical = sheet::VAlign::Center;
        f.alignment.wrap = true;
    });
}

// The end of a page: zero width after the last column, frozen titles, selection A4 on top.
void EndPage(sheet::Sheet& s, int lastCol)
{
    // Closes the ten columns after the last one, or fewer at the sheet's edge: a page ending at
    // column 11 gets width 0 in columns 12 to 21. Some page functions show more option columns
    // than they count in `lastCol` and rely on this to close the surplus.
    if (lastCol + 1 < sheet::MaxCols)
        s.setColWidth(lastCol + 1, std::min(lastCol + 10, sheet::MaxCols - 1), 0);
    s.setFrozen(3, 0);
    s.setSelection(sheet::Range::cell(FirstKindRow, 1));
    s.setTopLeft(FirstKindRow, 1);
    s.setProtected(true);
}

void Widths(sheet::Sheet& s, std::initializer_list<std::pair<int, int>> widths)
{
    // Widths are in 256ths of a character, so 2560 is ten characters.
    for (auto [col, width] : widths)
        s.setColWidthChars256(col, col, width);
}

// The heading of a page's option columns over row 2: bold, centred across, outlined and grey.
void OptionHeading(sheet::Sheet& s, int firstCol, int lastCol, const estimatefile::EstimateOptions& o)
{
    // The text goes into the first cell only, and centring across spreads it over the empty cells
    // to its right. The RefreshHat option chooses between the two texts.
    s.modifyFormat({2, firstCol, 2, lastCol}, [](sheet::CellFormat& f) {
        f.font.bold = true;
        f.alignment.horizontal = sheet::HAlign::CenterAcross;
        f.alignment.vertical = sheet::VAlign::Center;
        f.fill = sheet::Fill{1, Grey, Black};
    });
    sheet::BorderSpec outline;
    outline.outline = 1;
    s.setBorders({2, firstCol, 2, lastCol}, outline);
    s.setText(2, firstCol, Text((o.FourthEnvirWord & bits::RefreshHat) ? 8142 : 7246));
}

// The cell right of a heading that stops short of the page's last option column.
void PlainHeadingEnd(sheet::Sheet& s, int col)
{
    // Centring across runs on into neighbouring empty cells of the same alignment. Going back to
    // general alignment here makes the heading stop one column earlier.
    s.modifyFormat(sheet::Range::cell(2, col), [](sheet::CellFormat& f) {
        f.alignment.horizontal = sheet::HAlign::General;
        f.alignment.vertical = sheet::VAlign::Top;
    });
}

void SummaryPage(sheet::Workbook& book, const estimatefile::EstimateOptions& o)
{
    sheet::Sheet& s = book.sheet(SummarySheet);
    // The environment's cost price: the labour and supply costs the collection totals, and what
    // the tasks cost beyond them.
    s.setFormula(7, 8, CostPriceFormula(book));
    // Earlier workbooks' coefficient gave 0 once the cost price was there and no selling price set.
    if (s.formula(10, 3).trimmed().compare(QLatin1String("IF(H7<>0,C7/H7,1)"), Qt::CaseInsensitive) == 0)
        s.setFormula(10, 3, DefaultCoefficientFormula);
    // Earlier workbooks left the margin empty: the one-coefficient mode sold every task at cost.
    if (!s.hasFormula(10, 8) && s.text(10, 8).trimmed().isEmpty()) {
        s.setFormula(10, 8, DefaultMarginFormula);
        s.setNumberFormat(sheet::Range::cell(10, 8), QStringLiteral("0.00"));
    }
    // Both cells lose their old box before the new one is drawn. The box covers H7:H8 with the
    // RefreshHat option and H7 alone without it, so switching the option leaves no line behind.
    sheet::BorderSpec medium;
    medium.outline = 2;
    sheet::BorderSpec none;
    none.outline = 0;
    none.insideHorizontal = 0;
    s.setBorders({7, 8, 8, 8}, none);
    s.setBorders((o.FourthEnvirWord & bits::RefreshHat) ? sheet::Range{7, 8, 8, 8} : sheet::Range::cell(7, 8), medium);
    s.modifyFormat({7, 8, 8, 8}, [](sheet::CellFormat& f) {
        f.numberFormat = QStringLiteral("#,##0.00"); // the cents, as the task sheet shows them
        f.alignment.horizontal = sheet::HAlign::General;
        f.alignment.vertical = sheet::VAlign::Center;
    });
    s.setSelection(sheet::Range::cell(1, 1));
}

// The time unit of rate i checked against the six units (F<r> and its length).
void CheckTimeUnit(sheet::Sheet& s, int r, double& length)
{
    // Reads the unit name back from the cell, so the caller must have written it there first.
    // `length` is the array's own entry: a corrected length stays in the slot as well as on the
    // page.
    const QString unit = s.text(r, UnitNameCol).toUpper();
    // The first three units have a fixed length. The last three keep a length above 1 and up to
    // 24, 168 or 744, and otherwise get 7, 35 or 154: for unit 3654 a length of 8 stays, while 30
    // becomes 7.
    const auto is = [&](int entry) { return unit == Text(entry).toUpper(); };
    if (is(3079))
        length = 1;
    else if (is(4671))
        length = 1.0 / 60;
    else if (is(5918))
        length = 1.0 / 3600;
    else if (is(3654))
        length = length > 1 && length <= 24 ? length : 7;
    else if (is(5947))
        length = length > 1 && length <= 168 ? length : 35;
    else if (is(4759))
        length = length > 1 && length <= 744 ? length : 154;
    else {
        // Any other name, an empty one included, is replaced in the cell by text 3079 with a
        // length of 1.
        length = 1;
        s.setText(r, UnitNameCol, Text(3079));
    }
    s.setNumber(r, UnitsPerHourCol, length);
}

// Sheet 3: the frame, the rate rows and the columns of the price mode. True when a base rate changed.
bool LabourPage(EnvironmentWindow& window)
{
    sheet::Workbook& book = window.EnvironWorkbook();
    estimatefile::EstimateOptions& o = window.EnvironOptions();
    sheet::Sheet& s = book.sheet(LabourSheet);
    const int lastCol = o.PVMode != OneCoefficient ? 11 : 8;
    // The whole page is locked first, and the calls below open the cells that may be typed in.
    // Moved further down, this line would close them again.
    LockRange(s, {1, 1, 110, 25}, true);
    FillRange(s, {3, 1, 3, lastCol}, LightOrange);
    FillRange(s, {104, 1, 104, lastCol}, LightOrange);
    FillRange(s, {FirstKindRow, 1, LastKindRow, 8}, White);
    FillRange(s, {FirstNumberedRow, 2, LastKindRow, 2}, LightOrange);
    LockRange(s, {FirstNumberedRow, 2, LastKindRow, 2}, false);
    FillRange(s, {FirstNumberedRow, 6, LastKindRow, 6}, LightOrange);
    FrameLines(s, lastCol, FirstKindRow, LastKindRow, TotalsRow);
    s.setRowHeight(3, 3, 1200);
    s.setNumberFormat({FirstKindRow, 1, LastKindRow, 1}, QStringLiteral("00"));
    Widths(s, {{1, 2000},
               {2, 10000},
               {3, 4000},
               {4, 4000},
               {5, 4000},
               {6, 2560},
               {7, 3000},
               {8, 3000},
               {9, 3000},
               {10, 3000},
               {11, 4000},
               {18, 4000},
               {19, 3000},
               {20, 3000},
               {21, 2560},
               {22, 3000},
               {23, 3000}});
    s.setText(3, 18, Text(5460));
    s.setText(3, 19, Text(6239));
    s.setText(3, 20, Text(6238));
    s.setText(3, 21, Text(4761));
    s.setText(3, 22, Text(5556));
    FillRange(s, {FirstNumberedRow, 18, LastKindRow, 22}, LightOrange);
    // R to V are opened in one go, then U, R and S are closed again, which leaves T and V open.
    LockRange(s, {FirstNumberedRow, 18, LastKindRow, 22}, false);
    LockRange(s, {FirstNumberedRow, 21, LastKindRow, 21}, true);
    LockRange(s, {FirstNumberedRow, 18, LastKindRow, 19}, true);
    FillRange(s, {FirstNumberedRow, 18, LastKindRow, 19}, White);
    FillRange(s, {FirstNumberedRow, 23, LastKindRow, 23}, White);
    LockRange(s, {FirstNumberedRow, 23, LastKindRow, 23}, true);
    // The rate block R..W: its own heading and totals rows and lines.
    FillRange(s, {3, 18, 3, 23}, LightOrange);
    FillRange(s, {TotalsRow, 18, TotalsRow, 23}, LightOrange);
    FrameLines(s, 23, FirstKindRow, LastKindRow, TotalsRow, 18);
    s.setNumberFormat({FirstKindRow, 18, TotalsRow, 19}, QStringLiteral("0.00"));
    s.setNumberFormat({FirstKindRow, 20, LastKindRow, 23}, QStringLiteral("0.00"));
    // Column V gets its four decimals after the block's two; in the other order the wider range
    // would win.
    s.setNumberFormat({FirstNumberedRow, 22, LastKindRow, 22}, QStringLiteral("0.0000"));
    // Must run before SetFormulasInWorkForce, which puts the sum or a 0 into R104.
    s.clear({TotalsRow, 18, TotalsRow, 23}, sheet::ClearKind::Contents);
    s.modifyFormat({1, 1, 2, 23}, [](sheet::CellFormat& f) {
        f.alignment.horizontal = sheet::HAlign::CenterAcross;
        f.alignment.vertical = sheet::VAlign::Center;
    });
    LockRange(s, {FirstKindRow, 9, LastKindRow, 10}, false);

    estimatefile::EstimateOptions& options = o;
    // A blank base currency becomes EUR in the options themselves, so CurrencyPage and the
    // headings, which run later, work with it too.
    if (options.MasterMoney.trimmed().isEmpty())
        options.MasterMoney = QStringLiteral("EUR");
    auto& e = window.SlotArrays();
    const std::size_t slot = window.Slot();
    // Position of the base currency in the list, given below to kinds without a currency. It stays
    // 1 when the code is not found.
    int baseCurrency = 1;
    // The option's code is trimmed, put in upper case and padded to three characters before
    // comparing, so a one-letter code is matched as that letter and two blanks. The first match
    // wins.
    for (int k = 1; k <= KindCount; ++k)
        if (QString(e.CurrencyCodes[slot][std::size_t(k)]).toUpper() ==
            options.MasterMoney.trimmed().toUpper().leftJustified(3, QLatin1Char(' '))) {
            baseCurrency = k;
            break;
        }
    SetFormulasInWorkForce(book, o.PVMode);

    bool changed = false;
    // Row r shows kind r - 4, from kind 1 in row 5 to kind 99 in row 103. Row 4 is outside the
    // loop and gets its name further down.
    for (int r = FirstNumberedRow; r <= LastKindRow; ++r) {
        const std::size_t i = std::size_t(r - 4);
        s.setNumber(r, RateNumberCol, double(i));
        s.setText(r, RateNameCol, e.HoursRateNames[slot][i]);
        s.setText(r, UnitNameCol, e.HoursRateUnitNames[slot][i]);
        CheckTimeUnit(s, r, e.HoursRateUnitsPerHour[slot][i]);
        // A formula in the rate cell wins and its result goes into the array; a typed rate is
        // overwritten from the array. Recalculation is off during the rebuild, so the result read
        // here is the last one calculated, and RebuildEnvironSheets compares again after its own
        // recalculation.
        if (!s.hasFormula(r, RateValueCol))
            s.setNumber(r, RateValueCol, e.HoursRateValues[slot][i]);
        else
            e.HoursRateValues[slot][i] = s.number(r, RateValueCol);
        const double base = BaseRate(e.HoursRateValues[slot][i], e.HoursRateUnitsPerHour[slot][i],
                                     e.CurrencyRates[slot][std::size_t(e.HoursRateCurrencies[slot][i])]);
        // Differences beyond the fourth decimal are ignored, so the table is opened only for rates
        // that really moved. The array must be set before StoreBaseRate, which writes from it.
        if (startup::RoundToDecimals(base, 4) != startup::RoundToDecimals(e.HoursRateBaseValues[slot][i], 4)) {
            e.HoursRateBaseValues[slot][i] = base;
            StoreBaseRate(window, int(i));
            changed = true;
        }
        // A kind with currency 0 takes the base currency's position, so the code written next
        // comes from entries 1 to 99.
        if (e.HoursRateCurrencies[slot][i] == 0)
            e.HoursRateCurrencies[slot][i] = qint16(baseCurrency);
        s.setText(r, RateCurrencyCol, QString(e.CurrencyCodes[slot][std::size_t(e.HoursRateCurrencies[slot][i])]));
        s.setNumber(r, BaseRateCol, e.HoursRateBaseValues[slot][i]);
    }

    // Everything from the end of the left block to S is hidden first, then the mode reopens what
    // it uses: R and S with one coefficient, S alone otherwise. The default case also hides J,
    // since its formulas take the coefficient from I.
    s.setColHidden(lastCol + 1, 19, true);
    switch (o.PVMode) {
    case OneCoefficient: s.setColHidden(18, 19, false); break;
    case Dispatch: s.setColHidden(19, 19, false); break;
    default:
        s.setColHidden(19, 19, false);
        s.setColHidden(10, 10, true);
        break;
    }
    if (o.EnvironIsLocked && LockString67(o.SharedLockEnvironString).at(2) != QLatin1Char(' ')) {
        LockRange(s, {3, 1, 110, 23}, true);
        if (LockString67(o.SharedLockEnvironString).at(47) == QLatin1Char(' ') && o.PVMode != OneCoefficient)
            LockRange(s, {FirstKindRow, 9, LastKindRow, 10}, false);
    }
    // The page ends at W unless the option columns from AE on are shown; X to AD are hidden in
    // both cases.
    int last = 23;
    s.setColHidden(24, 30, true);
    if (OptionColumnsShown(o)) {
        // AE to AH as wide as the totals C, D, E and the selling amount K.
        for (auto [option, model] : {std::pair{31, 3}, {32, 4}, {33, 5}, {34, 11}})
            s.setColWidthChars256(option, option, s.colWidthChars256(model));
        // AH is modelled on K, which is not part of the one-coefficient layout, so that mode ends
        // at AG.
        last = o.PVMode != OneCoefficient ? 34 : 33;
        s.setColHidden(31, last, false);
        if (last == 33)
            PlainHeadingEnd(s, 34);
        OptionHeading(s, 31, last, o);
    }
    // Row 4 carries a fixed name instead of one from the arrays; SetFormulasInWorkForce gives it 0
    // in R and S.
    s.setText(FirstKindRow, RateNameCol, Text(6443));
    s.autoFitRows(TotalsRow, 110);
    EndPage(s, last);
    return changed;
}

// Sheet 4: the kind names and the columns of the price mode.
void SupplyPage(EnvironmentWindow& window)
{
    estimatefile::EstimateOptions& o = window.EnvironOptions();
    sheet::Sheet& s = window.EnvironWorkbook().sheet(SupplySheet);
    const auto& names = window.SlotArrays().SupplyKindNames[window.Slot()];
    const int lastCol = 17;
    // Locked as a whole first, then opened by the calls below: B and F from row 5, G and H from
    // row 4.
    LockRange(s, {1, 1, 108, 25}, true);
    FillRange(s, {3, 1, 3, lastCol}, LightOrange);
    FillRange(s, {104, 1, 104, lastCol}, LightOrange);
    FillRange(s, {FirstKindRow, 1, LastKindRow, 5}, White);
    FillRange(s, {FirstNumberedRow, 2, LastKindRow, 2}, LightOrange);
    LockRange(s, {FirstNumberedRow, 2, LastKindRow, 2}, false);
    LockRange(s, {FirstNumberedRow, 6, LastKindRow, 6}, false);
    LockRange(s, {FirstKindRow, 7, LastKindRow, 8}, false);
    FrameLines(s, lastCol, FirstKindRow, LastKindRow, TotalsRow);
    s.setRowHeight(3, 3, 1200);
    s.setNumberFormat({FirstKindRow, 1, LastKindRow, 1}, QStringLiteral("00"));
    for (int r = FirstNumberedRow; r <= LastKindRow; ++r) {
        s.setNumber(r, 1, r - 4);
        s.setText(r, 2, names[std::size_t(r - 4)]);
    }
    Widths(s, {{1, 2000},
               {2, 10000},
               {3, 4000},
               {4, 4000},
               {5, 4000},
               {6, 3000},
               {7, 3000},
               {8, 3000},
               {9, 4000},
               {17, 4000}});
    s.setText(FirstKindRow, 2, Text(6442));
    // Indexes 3 and 48 of the lock string work here as 2 and 47 do on the labour page, with G and
    // H as the columns that can be reopened.
    if (o.EnvironIsLocked && LockString67(o.SharedLockEnvironString).at(3) != QLatin1Char(' ')) {
        LockRange(s, {3, 1, 108, lastCol}, true);
        if (LockString67(o.SharedLockEnvironString).at(48) == QLatin1Char(' ') && o.PVMode != OneCoefficient)
            LockRange(s, {FirstKindRow, 7, LastKindRow, 8}, false);
    }
    // Q: a total of the collection, laid out like C.
    sheet::PasteRange(s, sheet::CopyRange(s, sheet::Range::cell(3, 3)), 3, 17);
    sheet::PasteRange(s, sheet::CopyRange(s, sheet::Range::cell(TotalsRow, 3)), TotalsRow, 17);
    sheet::BorderSpec columnLines;
    columnLines.outline = 1;
    columnLines.insideVertical = 1;
    columnLines.insideHorizontal = 0;
    s.setBorders({3, 17, TotalsRow, 17}, columnLines);
    // Written after the paste, which brings the text of C3 along.
    s.setText(3, 17, Text(7574));
    s.setColHidden(10, 16, true);
    // One coefficient hides G to I. The mode with a coefficient per kind shows them and then hides
    // H again, so the second call must follow the first.
    s.setColHidden(7, 9, o.PVMode == OneCoefficient);
    if (o.PVMode == CoefficientPerKind)
        s.setColHidden(8, 8, true);
    s.setColHidden(17, 17, false);
    int last = 17;
    if (!OptionColumnsShown(o)) {
        s.setColWidthChars256(17, 17, s.colWidthChars256(3));
    } else {
        for (auto [col, model] : {std::pair{17, 9}, {18, 3}, {19, 5}, {20, 6}, {21, 9}})
            s.setColWidthChars256(col, col, s.colWidthChars256(model));
        // U takes its width from I, which the one-coefficient mode hides, so that mode ends at T.
        last = o.PVMode != OneCoefficient ? 21 : 20;
        s.setColHidden(18, last, false);
        if (last == 20)
            PlainHeadingEnd(s, 21);
        OptionHeading(s, 18, last, o);
    }
    s.autoFitRows(TotalsRow, 108);
    EndPage(s, last);
}

// Sheets 6 and 7 right of the labour column CY: the selling columns CZ, DA and DF with the
// Disp option, the option columns DB to DE by option. Answers the page's last column.
int WideBreakdownColumns(sheet::Sheet& s, const estimatefile::EstimateOptions& o)
{
    constexpr int supplySelling = 104, firstOption = 106, lastOption = 109, selling = 110;
    const bool disp = o.ThirdEnvirWord & bits::Disp;
    s.setColHidden(supplySelling, supplySelling + 1, !disp);
    if (OptionColumnsShown(o)) {
        // All four option columns DB to DE are shown, even without Disp. In that case the function
        // answers DC, and EndPage then gives DD and the columns after it width 0.
        s.setColHidden(firstOption, lastOption, false);
        s.setColHidden(selling, selling, !disp);
        const int headingEnd = disp ? lastOption : firstOption + 1;
        if (!disp)
            PlainHeadingEnd(s, firstOption + 2);
        OptionHeading(s, firstOption, headingEnd, o);
        // The caller has just filled these rows white up to DF, so the grey has to come after
        // that.
        FillRange(s, {4, firstOption, 254, lastOption}, Grey);
        return disp ? selling : firstOption + 1;
    }
    // Takes off row 2 the heading outline that an earlier layout with option columns may have
    // left.
    sheet::BorderSpec none;
    none.outline = 0;
    none.insideVertical = 0;
    s.setBorders({2, firstOption, 2, selling}, none);
    s.setColHidden(firstOption, lastOption, true);
    s.setColHidden(selling, selling, !disp);
    // With Disp the page runs to DF, with DB to DE hidden in between; without it the labour column
    // CY is the last.
    return disp ? selling : 103;
}

// Sheets 5 to 7: the rest rows and, with the Disp option, the selling columns of 6 and 7.
void BreakdownPages(EnvironmentWindow& window)
{
    sheet::Workbook& book = window.EnvironWorkbook();
    const estimatefile::EstimateOptions& o = window.EnvironOptions();
    for (int n : {SupplierSheet, FamilySheet, UserFieldSheet}) {
        sheet::Sheet& s = book.sheet(n);
        const bool wide = n != SupplierSheet;
        // The supplier page starts from 7 columns, the family and user field pages from 103, up to
        // CY.
        const int lastCol = wide ? 103 : 7;
        int last = lastCol;
        LockRange(s, {1, 1, 255, wide ? 110 : 25}, true);
        FillRange(s, {3, 1, 3, lastCol}, LightOrange);
        FillRange(s, {255, 1, 255, lastCol}, LightOrange);
        FrameLines(s, lastCol, 4, 254, 255);
        s.setRowHeight(3, 3, 1200);
        Widths(s, {{1, 10000}, {2, 4000}});
        if (wide) {
            // The selling columns are laid out once; laying them out again would empty them at every opening.
            if ((o.ThirdEnvirWord & bits::Disp) && s.text(3, 104) != Text(7182)) {
                s.setText(3, 104, Text(7182));
                s.setText(3, 105, Text(7183));
                s.setText(3, 110, Text(5465));
                // Emptying CY to DF removes their amounts, so the environment is flagged for a
                // refresh and the prices are marked wrong. The text just written into CZ3 keeps
                // this block from running again.
                s.clear({4, 103, 254, 110}, sheet::ClearKind::Contents);
                window.Base().NeedEnvirRefresh = true;
                startup::SetGlobalPVIsWrong(window.Base(), true);
            }
            s.setText(3, 103, Text(7184));
            s.setText(1, 103, QStringLiteral(" "));
            s.setText(2, 103, QStringLiteral(" "));
            // The total covers rows 4 to 254 and so includes the rest row.
            s.setFormula(255, 103, QStringLiteral("SUM(CY4:CY254)"));
            FillRange(s, {4, 1, 254, 110}, White);
            s.setColWidthChars256(103, 110, 4000);
            s.setRowHeight(255, 255, 255);
            last = WideBreakdownColumns(s, o);
        } else {
            // Older pages get the labour and selling columns G to I once; the fill of I3 marks them done.
            constexpr sheet::Color upgraded = 0xC0FFFF;
            if (s.text(3, 9) != Text(7183) || s.format(3, 9).fill.foreground != upgraded) {
                // Rows 1 to 255 of column B serve as the pattern for G, H and I. Row 3 then gets
                // its own headings and rows 4 to 254 are emptied, so the new columns keep the
                // formats and what row 255 brought along.
                const sheet::ClipData names = sheet::CopyRange(s, {1, 2, 255, 2});
                for (int col = 7; col <= 9; ++col)
                    sheet::PasteRange(s, names, 1, col);
                s.setText(3, 7, Text(7184));
                s.setText(3, 8, Text(7182));
                s.setText(3, 9, Text(7183));
                FillRange(s, {3, 7, 3, 9}, upgraded);
                s.clear({4, 7, 254, 9}, sheet::ClearKind::Contents);
                window.Base().NeedEnvirRefresh = true;
                startup::SetGlobalPVIsWrong(window.Base(), true);
            }
            Widths(s, {{3, 4000},
                       {4, 4000},
                       {5, 3000},
                       {6, 3000},
                       {7, 4000},
                       {8, 4000},
                       {9, 4000},
                       {20, 4000},
                       {21, 4000},
                       {22, 4000},
                       {23, 3000},
                       {24, 3000},
                       {25, 4000},
                       {26, 4000},
                       {27, 4000}});
            const bool disp = o.ThirdEnvirWord & bits::Disp;
            s.setColHidden(8, 9, !disp);
            s.setColHidden(10, 19, true);
            if (OptionColumnsShown(o)) {
                // T to AA are shown together. Without Disp the page still ends at Y, and EndPage
                // closes Z and AA.
                s.setColHidden(20, 27, false);
                last = disp ? 27 : 25;
            } else {
                last = disp ? 9 : 7;
            }
            // F can be typed in down to row 253; the rest row 254 stays locked.
            LockRange(s, {4, 6, 253, 6}, false);
            s.autoFitRows(255, 255);
        }
        EndPage(s, last);
    }
}

// Sheet 8: the base currency and currencies 1 to 99.
void CurrencyPage(EnvironmentWindow& window)
{
    const estimatefile::EstimateOptions& o = window.EnvironOptions();
    sheet::Sheet& s = window.EnvironWorkbook().sheet(CurrencySheet);
    const auto& e = window.SlotArrays();
    const std::size_t slot = window.Slot();
    const int lastCol = OptionColumnsShown(o) ? 9 : 7;
    s.setColHidden(8, 9, !OptionColumnsShown(o));
    LockRange(s, {1, 1, 104, 25}, true);
    FillRange(s, {3, 1, 3, 5}, LightOrange);
    FillRange(s, {104, 1, 104, 5}, LightOrange);
    FillRange(s, {FirstKindRow, 1, LastKindRow, 5}, White);
    FillRange(s, {FirstKindRow, 2, LastKindRow, 2}, LightOrange);
    LockRange(s, {FirstKindRow, 2, LastKindRow, 2}, false);
    FillRange(s, {FirstKindRow, 1, FirstKindRow, 2}, Red);
    // The range above opened B4 together with the rest of column B. Row 4 is the base currency, so
    // it is closed again here.
    LockRange(s, {FirstKindRow, 1, FirstKindRow, 2}, true);
    s.modifyFormat({FirstKindRow, 1, FirstKindRow, 2}, [](sheet::CellFormat& f) {
        f.font.bold = true;
        f.font.color = White;
    });
    FrameLines(s, 5, FirstKindRow, LastKindRow, TotalsRow);
    s.setRowHeight(3, 3, 1200);
    // F and G take over the formats of C and D, borders included, so the frame has to be drawn
    // before this. The number format, fill and unlocking of F and G come after it, or the paste
    // would replace them.
    sheet::PasteRange(s, sheet::CopyRange(s, {1, 3, TotalsRow, 4}), 1, 6, sheet::PasteKind::Formats);
    Widths(s, {{1, 3000}, {2, 2560}, {3, 4000}, {4, 4000}, {5, 3000}, {6, 4000}, {7, 4000}, {8, 4000}, {9, 4000}});
    s.setText(FirstKindRow, 1, Text(5720));
    s.setNumberFormat({FirstKindRow, 6, LastKindRow, 7}, QStringLiteral("0.000000"));
    FillRange(s, {FirstNumberedRow, 6, LastKindRow, 7}, LightOrange);
    LockRange(s, {FirstNumberedRow, 6, LastKindRow, 7}, false);
    s.clear({FirstKindRow, 6, FirstKindRow, 7}, sheet::ClearKind::Contents);
    s.setNumberFormat({FirstNumberedRow, 1, LastKindRow, 1}, QStringLiteral("00"));
    // Currency k sits in row k + 4. The inverse is shown beside the rate, so 0.8 gives 1.25; a
    // rate of 0 gives 0 instead of a division by zero.
    for (int k = 1; k <= KindCount; ++k) {
        const double rate = e.CurrencyRates[slot][std::size_t(k)];
        s.setNumber(k + 4, 1, k);
        s.setNumber(k + 4, CurrencyRateCol, rate);
        s.setNumber(k + 4, CurrencyInverseCol, rate == 0 ? 0 : 1 / rate);
        s.setText(k + 4, CurrencyCodeCol, QString(e.CurrencyCodes[slot][std::size_t(k)]));
    }
    // WriteEnvironHeadings reads the base currency's code back from this cell.
    s.setText(FirstKindRow, CurrencyCodeCol, o.MasterMoney.trimmed());
    s.setRowHidden(FirstKindRow, FirstKindRow, false);
    s.setRowHeight(FirstKindRow, FirstKindRow, 256);
    // Here index 7 of the lock string closes the page and a blank at index 49 reopens F and G from
    // row 5, again not in the one-coefficient mode.
    if (o.EnvironIsLocked && LockString67(o.SharedLockEnvironString).at(7) != QLatin1Char(' ')) {
        LockRange(s, {3, 1, 104, lastCol}, true);
        if (LockString67(o.SharedLockEnvironString).at(49) == QLatin1Char(' ') && o.PVMode != OneCoefficient)
            LockRange(s, {FirstNumberedRow, 6, LastKindRow, 7}, false);
    }
    EndPage(s, lastCol);
}

// Sheet 9: the frame of the 60 user number columns.
void UserColumnPage(EnvironmentWindow& window)
{
    sheet::Sheet& s = window.EnvironWorkbook().sheet(UserColumnSheet);
    const int lastCol = OptionColumnsShown(window.EnvironOptions()) ? 4 : 3;
    LockRange(s, {1, 1, 63, 25}, true);
    FillRange(s, {3, 1, 3, 3}, LightOrange);
    FillRange(s, {4, 1, 63, 3}, White);
    // Rows 4 to 63 are the 60 columns, one row each. There is no totals row, so 63 is passed both
    // as last data row and as end of the frame.
    FrameLines(s, 3, 4, 63, 63);
    s.modifyFormat({3, 1, 63, 3}, [](sheet::CellFormat& f) {
        f.font.name = QStringLiteral("Arial");
        f.font.size = 200;
        f.font.bold = false;
    });
    // Exceptions follow the broad settings: the heading becomes bold again after the whole table
    // lost it, and further down column C is set right after the block was set left.
    s.modifyFormat({3, 1, 3, 3}, [](sheet::CellFormat& f) { f.font.bold = true; });
    s.modifyFormat({4, 1, 63, 3}, [](sheet::CellFormat& f) {
        f.alignment.horizontal = sheet::HAlign::Left;
        f.alignment.vertical = sheet::VAlign::Center;
    });
    s.modifyFormat({4, 3, 63, 3}, [](sheet::CellFormat& f) { f.alignment.horizontal = sheet::HAlign::Right; });
    s.setRowHeight(3, 3, 1200);
    s.autoFitRows(4, 63);
    EndPage(s, lastCol);
}

} // namespace

// Either option is enough. The page functions ask here, so their option columns appear and
// disappear together.
bool OptionColumnsShown(const estimatefile::EstimateOptions& o)
{
    return (o.ThirdEnvirWord & bits::RefreshOptions) || (o.FourthEnvirWord & bits::RefreshHat);
}

void SetFormulasInWorkForce(sheet::Workbook& book, int priceMode)
{
    sheet::Sheet& s = book.sheet(LabourSheet);
    const QString s2 = SheetReference(GetEnvironSheet2Name(book));
    s.setNumber(FirstKindRow, 18, 0);
    s.setNumber(FirstKindRow, 19, 0);
    for (int r = FirstNumberedRow; r <= LastKindRow; ++r) {
        switch (priceMode) {
        case OneCoefficient:
            // `arg` fills the lowest-numbered placeholder first, so the row has to be given before
            // the sheet reference.
            s.setFormula(r, 18, QStringLiteral("C%1*%2C10").arg(r).arg(s2));
            s.setFormula(r, 19, QStringLiteral("T%1*%2C10").arg(r).arg(s2));
            break;
        case Dispatch:
            s.setNumber(r, 18, 0);
            s.setFormula(r, 19, QStringLiteral("T%1*J%1").arg(r));
            break;
        default:
            s.setNumber(r, 18, 0);
            s.setFormula(r, 19, QStringLiteral("T%1*I%1").arg(r));
            break;
        }
    }
    // Only the one-coefficient mode has amounts in R to add up.
    if (priceMode == OneCoefficient)
        s.setFormula(TotalsRow, 18, QStringLiteral("SUM(R4:R103)"));
    else
        s.setNumber(TotalsRow, 18, 0);
}

// Puts the base currency's code into the headings of the labour, supply, breakdown and currency
// pages. The code comes from row 4 of the currency page, so that cell must be filled before the
// call.
void WriteEnvironHeadings(sheet::Workbook& book)
{
    if (book.sheetCount() < CurrencySheet)
        return;
    const QString base = book.sheet(CurrencySheet).text(FirstKindRow, CurrencyCodeCol);
    const auto joined = [](std::initializer_list<QString> parts) { return QStringList(parts).join(QLatin1Char(' ')); };
    sheet::Sheet& currencies = book.sheet(CurrencySheet);
    currencies.setText(3, 6, joined({Text(4762), base}));
    currencies.setText(3, 7, joined({base, Text(2360)}));
    currencies.setText(3, 4, joined({Text(4798), base}));
    book.sheet(LabourSheet).setText(2, 1, joined({Text(6349), base, Text(5900)}));
    book.sheet(LabourSheet).setText(3, 23, joined({Text(3724), base}));
    for (int n = SupplySheet; n <= UserFieldSheet; ++n)
        book.sheet(n).setText(2, 1, joined({Text(6349), base}));
}

// Lays out all pages of the window's workbook and brings rates and results up to date afterwards.
// A workbook with fewer sheets than the user column page needs is left as it is.
void RebuildEnvironSheets(EnvironmentWindow& window, const QString& caption)
{
    sheet::Workbook& book = window.EnvironWorkbook();
    if (book.sheetCount() < UserColumnSheet)
        return;
    const startup::CoverPanelCaption shown(window.Base(), caption);
    RemoveCharsInTabs(book);
    // The current page and the repaint state are remembered and put back at the end.
    const int current = book.currentSheet();
    const bool repaint = book.repaint();
    book.setRepaint(false);
    // Formulas written below are calculated together by the recalc at the end, not while the pages
    // are half laid out.
    book.setAutoRecalc(false);
    book.setShowTabs(false);
    estimatefile::EstimateOptions& o = window.EnvironOptions();
    o.SharedLockEnvironString = LockString67(o.SharedLockEnvironString);
    bool rateChanged = false;
    try {
        book.sheet(SupplierSheet).setText(254, 1, Text(7132));
        book.sheet(FamilySheet).setText(254, 1, Text(7133));
        book.sheet(UserFieldSheet).setText(254, 1, Text(7134));
        SummaryPage(book, o);
        // Has to run before CurrencyPage: it fills in a blank base currency, CurrencyPage writes
        // that code to its page, and WriteEnvironHeadings reads it from there.
        rateChanged = LabourPage(window);
        SupplyPage(window);
        BreakdownPages(window);
        CurrencyPage(window);
        UserColumnPage(window);
        if (BuildListColumnSheets(book, window.SlotArrays().ViewColumnDefs[window.Slot()],
                                  calc::CountListBoxUserColumns(int(window.Slot())),
                                  o.FourthEnvirWord & bits::KindsBreakdown, o.SharedLockEnvironString))
            window.Base().NeedEnvirRefresh = true;
        WriteEnvironHeadings(book);
    } catch (const std::exception&) {
        // A damaged page never stops the run: the pages laid out so far stay.
    }
    // LabourPage has stored the new base rates one by one; the task records are dealt with here,
    // once for the whole run.
    if (rateChanged)
        window.Base().FindOrDefault<startup::TaskRecordsService>().WriteRecalcInAllWPRRecords();
    // Reached after a caught exception as well, so a page that fails does not leave the workbook
    // with repainting or recalculation off.
    book.setCurrentSheet(current);
    book.setRepaint(repaint);
    book.setAutoRecalc(true);
    book.recalc();
    // Rates that are formulas were read before this recalculation, so the page is compared with
    // the arrays again. `true` skips the test for formulas and refreshes the base rate of every
    // numbered row.
    CheckIfRatesChanged(window, true);
}

} // namespace environment
