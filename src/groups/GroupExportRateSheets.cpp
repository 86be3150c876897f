/*
 * Builds the labour and currency sheets that the article form's formulas look up. MakeRateSheets
 * cuts the currency sheet to two columns, copies it as the base of the labour sheet and then fills
 * each from the rates; WriteLabourSheet later streams the labour sheet into the output file. Both
 * sheets keep their rates on rows 4 to 103, so that an index plus 4 is its row, which
 * ExportAmounts relies on.
 */
#include "groups/GroupExportRateSheets.h"

#include "groups/GroupExcelExport.h"
#include "platform/sheet/files/XlsxSheetWriter.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

#include <xlsxwriter.h>

namespace groups {

using startup::Text;

namespace {

constexpr int TitleRow = 2;
constexpr int HeadingRow = 3;
constexpr sheet::Color MasterFill = 0x000000FF; // red

// The sheet takes its text as its name, else `fallback`; one another sheet bears leaves it its own.
void Rename(sheet::Workbook& book, int number, int text, const QString& fallback)
{
    const QString name = Text(text).trimmed();
    // A clash of names costs the sheet just its name: the code here reaches sheets by number.
    try {
        book.renameSheet(number, sheet::Workbook::IsValidSheetName(name) ? name : fallback);
    } catch (const sheet::Error&) {
    }
}

// Rows 4 to 103 of a column: the number format and alignment, bottom-aligned without wrap.
void FormatRates(sheet::Sheet& rates, int col, const QString& numberFormat, sheet::HAlign align)
{
    rates.modifyFormat({FirstRateRow, col, LastRateRow, col}, [&](sheet::CellFormat& f) {
        f.numberFormat = numberFormat;
        f.alignment.horizontal = align;
        f.alignment.vertical = sheet::VAlign::Bottom;
        f.alignment.wrap = false;
    });
}

// The template's second sheet cut down to its titles, headings and two columns of rates.
void TrimToCurrencies(sheet::Sheet& rates)
{
    // Row 4 goes before row 1, as the other order would delete the template's row 5 instead.
    // Template rows 3, 5 and 6 end as title, headings and first rate row.
    rates.deleteRows(4, 1);
    rates.deleteRows(1, 1);
    rates.deleteCols(RateUnitsColumn, sheet::MaxCols - RateUnitsColumn + 1);
    // The cut takes row 103 itself as well; the formats and borders set next give it back its look
    // as the last rate row.
    rates.deleteRows(LastRateRow, sheet::MaxRows - LastRateRow + 1);
    FormatRates(rates, RateCodeColumn, QStringLiteral("@"), sheet::HAlign::Left);
    FormatRates(rates, RateValueColumn, QStringLiteral("0.0000000"), sheet::HAlign::Right);
    constexpr int thin = int(sheet::LineStyle::Thin);
    rates.setBorders({FirstRateRow, RateCodeColumn, LastRateRow, RateValueColumn},
                     {.outline = thin, .insideHorizontal = int(sheet::LineStyle::None), .insideVertical = thin});
}

// Cells, formats, sizes and view of `from` onto `to`.
void CopySheet(const sheet::Sheet& from, sheet::Sheet& to)
{
    to.setDefaultRowHeight(from.defaultRowHeight());
    to.setDefaultColWidth(from.defaultColWidth());
    sheet::PasteRange(to, sheet::CopyRange(from, sheet::Range::wholeSheet()), 1, 1);
    to.setFrozen(from.frozenRows(), from.frozenCols());
    to.pageSetup() = from.pageSetup();
}

// Two digits at least: 7 gives "07", 12 gives "12".
QString KindNumber(int kind)
{
    return QStringLiteral("%1").arg(kind, 2, 10, QLatin1Char('0'));
}

// Row 4 the master currency on red, rows 5 to 103 the estimate's currencies 1 to 99.
void FillCurrencies(sheet::Sheet& sheet, const ExportRates& rates)
{
    sheet.modifyFormat({FirstRateRow, RateCodeColumn, FirstRateRow, RateValueColumn}, [](sheet::CellFormat& f) {
        f.fill.pattern = 1;
        f.fill.foreground = MasterFill;
    });
    sheet.setText(TitleRow, RateCodeColumn, Text(4769));
    sheet.setText(HeadingRow, RateCodeColumn, Text(4761));
    sheet.setText(HeadingRow, RateValueColumn, Text(7135));
    sheet.setText(FirstRateRow, RateCodeColumn, rates.masterCurrency);
    sheet.setNumber(FirstRateRow, RateValueColumn, 1);
    // Without an estimate the master currency stands on both rows 4 and 5 at rate 1, so a lookup
    // gives 1 whichever row it meets.
    if (!rates.fromEstimate) {
        sheet.setText(FirstRateRow + 1, RateCodeColumn, rates.masterCurrency);
        sheet.setNumber(FirstRateRow + 1, RateValueColumn, 1);
    } else {
        // Starts at 1 because row 4 belongs to the master currency; index 99 falls on row 103.
        for (int i = 1; i < ExportKindCount; ++i) {
            const auto k = std::size_t(i);
            sheet.setText(FirstRateRow + i, RateCodeColumn, rates.currencyCodes[k].trimmed().toUpper());
            // A rate of 0 leaves the cell empty, which ExportAmounts counts as 0.
            if (rates.currencyRates[k] != 0)
                sheet.setNumber(FirstRateRow + i, RateValueColumn, rates.currencyRates[k]);
        }
    }
    sheet.setShowGrid(false);
}

// Column C, the hours per unit of time, takes the value column's formats and width.
void FillLabour(sheet::Sheet& sheet, const ExportRates& rates)
{
    FormatRates(sheet, RateValueColumn, QStringLiteral("0.00"), sheet::HAlign::Right);
    // Column C does not exist yet in the copied currency sheet. The paste brings fonts, borders
    // and the "0.00" format of column B, so the seven decimals for C must be set after it.
    sheet::PasteRange(sheet, sheet::CopyRange(sheet, {TitleRow, RateValueColumn, LastRateRow, RateValueColumn}),
                      TitleRow, RateUnitsColumn);
    sheet.setColWidth(RateUnitsColumn, RateUnitsColumn, sheet.colWidthSetting(RateValueColumn));
    FormatRates(sheet, RateUnitsColumn, QStringLiteral("0.0000000"), sheet::HAlign::Right);
    sheet.setText(TitleRow, RateCodeColumn, Text(7135));
    sheet.setText(HeadingRow, RateCodeColumn, Text(6456));
    sheet.setText(HeadingRow, RateValueColumn, Text(7135));
    sheet.setText(HeadingRow, RateUnitsColumn, Text(5556));
    for (int i = 0; i < ExportKindCount; ++i) {
        const auto k = std::size_t(i);
        const int row = FirstRateRow + i;
        // With an estimate, kind 7 reads "07 - " and its name; without one the number stands
        // alone, and kind 0 has a text of its own.
        if (rates.fromEstimate)
            sheet.setText(row, RateCodeColumn, KindNumber(i) + QStringLiteral(" - ") + rates.labourNames[k].trimmed());
        else
            sheet.setText(row, RateCodeColumn, i == 0 ? Text(7606) : KindNumber(i));
        sheet.setNumber(row, RateValueColumn, rates.fromEstimate ? rates.hourlyValues[k] : 0);
        // Kind 0 counts 1 hour per unit even when the estimate says otherwise. Without an estimate
        // every kind has value 0 and 1 hour per unit.
        sheet.setNumber(row, RateUnitsColumn, i == 0 || !rates.fromEstimate ? 1 : rates.hoursPerUnit[k]);
    }
    sheet.setShowGrid(false);
}

} // namespace

// Keeps the ascending order a constant-memory file wants: row 1, the title merged over columns A
// to C, then the rest. The second pass starts at the title row again, so that row's own cells are
// written after the merge.
void WriteLabourSheet(const sheet::Sheet& labour, sheet::XlsxSheetWriter& writer, lxw_worksheet* ws)
{
    writer.layout(labour, ws);
    writer.rows(labour, ws, 1, TitleRow - 1);
    worksheet_merge_range(ws, lxw_row_t(TitleRow - 1), RateCodeColumn - 1, lxw_row_t(TitleRow - 1), RateUnitsColumn - 1,
                          labour.text(TitleRow, RateCodeColumn).toUtf8().constData(),
                          writer.format(labour.formatIndex(TitleRow, RateCodeColumn)));
    writer.rows(labour, ws, TitleRow, sheet::MaxRows);
    writer.settings(labour, ws);
}

void MakeRateSheets(sheet::Workbook& form, const ExportRates& rates)
{
    // Inserted first, so that the template's rate sheet stands at CurrencySheet when it is
    // trimmed; a template without one gets an empty sheet there.
    form.insertSheet(LabourSheet);
    if (form.sheetCount() < CurrencySheet)
        form.insertSheet(CurrencySheet);
    Rename(form, LabourSheet, 6235, QStringLiteral("Labour"));
    Rename(form, CurrencySheet, 4769, QStringLiteral("Currencies"));
    sheet::Sheet& currencies = form.sheet(CurrencySheet);
    sheet::Sheet& labour = form.sheet(LabourSheet);
    TrimToCurrencies(currencies);
    // Copied after trimming and before filling: the labour sheet takes over the layout, but
    // neither the currency codes nor the red master row.
    CopySheet(currencies, labour);
    FillCurrencies(currencies, rates);
    FillLabour(labour, rates);
    form.setCurrentSheet(1);
}

} // namespace groups
