// The labour-rate and currency sheets of the group export's article form, made
// from the template's second sheet so that they keep its formats, then filled
// with the active estimate's rates.
#pragma once

struct lxw_worksheet;

namespace sheet {
class Sheet;
class Workbook;
class XlsxSheetWriter;
} // namespace sheet

namespace groups {

struct ExportRates;

// The two sheets the rate formulas read, by their number in the form's workbook.
inline constexpr int LabourSheet = 2;
inline constexpr int CurrencySheet = 3;
// The rows of the labour kinds and currencies on both sheets.
inline constexpr int FirstRateRow = 4;
inline constexpr int LastRateRow = 103;
// Their columns: the code or kind, the rate or hourly value, the hours per unit of time (labour only).
inline constexpr int RateCodeColumn = 1;
inline constexpr int RateValueColumn = 2;
inline constexpr int RateUnitsColumn = 3;

// Inserts the labour sheet before the template's second sheet (which becomes the currency
// sheet), trims that one to two columns of rows 1 to 103, copies it onto the labour sheet
// and fills both; sheet 1 stays current.
void MakeRateSheets(sheet::Workbook& form, const ExportRates& rates);
// The labour sheet into `ws`, its title merged over its three columns.
void WriteLabourSheet(const sheet::Sheet& labour, sheet::XlsxSheetWriter& writer, lxw_worksheet* ws);

} // namespace groups
