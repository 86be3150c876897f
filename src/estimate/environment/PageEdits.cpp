#include "estimate/environment/PageEdits.h"

#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/ListWriters.h"
#include "estimate/environment/Rates.h"
#include "estimate/environment/SheetMap.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/WindowServices.h"
#include "startup/WindowSlots.h"

#include <cmath>

namespace environment {

namespace {

constexpr int KindNameLength = 50;
constexpr int RateFormulaNoticeTitle = 1130;
constexpr int RateFormulaNoticeTexts[] = {4546, 4850, 1352};

bool SupplyKindEntry(EnvironmentWindow& window, sheet::Sheet& page, int row)
{
    const QString name = page.text(row, 2);
    if (name.size() > KindNameLength || name.startsWith(QLatin1Char('=')))
        return false;
    return WriteSupplyKindToTable(window, row - 4, name);
}

bool CurrencyEntry(EnvironmentWindow& window, sheet::Sheet& page, int row)
{
    QString code = page.text(row, CurrencyCodeCol);
    const double rate = page.number(row, CurrencyRateCol);
    if (!WriteCurrencyToTable(window, row - 4, code, rate))
        return false;
    page.setText(row, CurrencyCodeCol, code.toUpper());
    page.setNumber(row, CurrencyInverseCol, rate == 0 ? 0 : 1 / rate);
    return true;
}

bool RateEntry(EnvironmentWindow& window, sheet::Sheet& page, int row)
{
    HoursRateEntry rate{row - 4,
                        page.text(row, RateNameCol),
                        page.text(row, RateCurrencyCol).toUpper(),
                        page.number(row, RateValueCol),
                        page.number(row, UnitsPerHourCol),
                        page.text(row, UnitNameCol).trimmed()};
    if (!WriteHoursRateToTable(window, rate))
        return false;
    page.setText(row, RateCurrencyCol, rate.currencyCode.toUpper());
    page.setNumber(row, BaseRateCol, rate.baseValue);
    window.Base().FindOrDefault<startup::TaskRecordsService>().WriteRecalcInAllWPRRecords();
    return true;
}

bool IsRateRow(int row)
{
    return row >= FirstNumberedRow && row <= LastKindRow;
}

// The first rate kept as a formula in the run tells how such a rate is taken.
void ShowRateFormulaNoticeOnce()
{
    bool& shown = startup::G().RateFormulaNoticeShown;
    if (shown)
        return;
    shown = true;
    QStringList parts;
    for (int entry : RateFormulaNoticeTexts)
        parts << startup::Text(entry);
    ui::MsgBox(parts.join(QStringLiteral("\r\r")), ui::vbExclamation, startup::Text(RateFormulaNoticeTitle));
}

} // namespace

QStringList EnvironComboEntries(EnvironmentWindow& window)
{
    const sheet::Workbook& book = window.EnvironWorkbook();
    const int n = book.currentSheet();
    const sheet::CellRef at = book.sheet(n).activeCell();
    const bool unitCell = n == LabourSheet && IsRateRow(at.row) && at.col == UnitNameCol;
    const bool currencyCell = (n == LabourSheet && IsRateRow(at.row) && at.col == RateCurrencyCol) ||
                              (n == CurrencySheet && at.row == FirstKindRow && at.col == CurrencyCodeCol);
    QStringList entries;
    if (unitCell) {
        for (int entry : {5918, 4671, 3079, 3654, 5947, 4759})
            entries << startup::Text(entry);
    } else if (currencyCell) {
        const auto& codes = window.SlotArrays().CurrencyCodes[window.Slot()];
        for (int k = 1; k <= KindCount; ++k)
            if (const QString code = QString(codes[std::size_t(k)]).trimmed().toUpper(); code.size() == 3)
                entries << code;
    }
    return entries;
}

bool StoreEnvironChoice(EnvironmentWindow& window, int row, int col, const QString& chosen)
{
    sheet::Workbook& book = window.EnvironWorkbook();
    if (chosen.trimmed().isEmpty())
        return false;
    if (book.currentSheet() == CurrencySheet)
        return row == FirstKindRow && col == CurrencyCodeCol && ChangeMasterCurrency(window, chosen);
    sheet::Sheet& page = book.sheet(LabourSheet);
    if (book.currentSheet() != LabourSheet || !IsRateRow(row) || chosen == page.text(row, col))
        return false;
    const QString old = page.text(row, col);
    page.setText(row, col, chosen);
    const bool unit = col == UnitNameCol;
    if (unit && page.text(row, RateCurrencyCol).trimmed().isEmpty())
        page.setText(row, RateCurrencyCol, window.EnvironOptions().MasterMoney);
    HoursRateEntry rate{row - 4,
                        page.text(row, RateNameCol),
                        page.text(row, RateCurrencyCol).toUpper(),
                        page.number(row, RateValueCol),
                        unit ? HoursPerUnit(chosen) : page.number(row, UnitsPerHourCol),
                        page.text(row, UnitNameCol).trimmed()};
    if (!WriteHoursRateToTable(window, rate)) {
        page.setText(row, col, old);
        return false;
    }
    page.setNumber(row, BaseRateCol, rate.baseValue);
    if (unit)
        page.setNumber(row, UnitsPerHourCol, rate.unitsPerHour);
    window.Base().FindOrDefault<startup::TaskRecordsService>().WriteRecalcInAllWPRRecords();
    window.Base().NeedEnvirRefresh = true;
    return true;
}

bool StoreEnvironEntry(EnvironmentWindow& window, int sheetNumber, int row, int col)
{
    if (row < FirstNumberedRow || row > LastKindRow)
        return true;
    sheet::Sheet& page = window.EnvironWorkbook().sheet(sheetNumber);
    bool stored = true;
    switch (sheetNumber) {
    case SupplySheet:
        if (col == 2)
            stored = SupplyKindEntry(window, page, row);
        break;
    case CurrencySheet:
        if (col == CurrencyCodeCol || col == CurrencyRateCol || col == CurrencyInverseCol)
            stored = CurrencyEntry(window, page, row);
        break;
    case LabourSheet:
        if (col == RateNameCol || col == RateValueCol || col == UnitsPerHourCol || col == UnitNameCol ||
            col == RateCurrencyCol)
            stored = RateEntry(window, page, row);
        if (stored && col == RateValueCol && page.hasFormula(row, col))
            ShowRateFormulaNoticeOnce();
        break;
    default: break;
    }
    if (stored)
        window.Base().NeedEnvirRefresh = true;
    return stored;
}

} // namespace environment
