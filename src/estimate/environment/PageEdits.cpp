#include "estimate/environment/PageEdits.h"

#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/ListWriters.h"
#include "estimate/environment/Rates.h"
#include "estimate/environment/SheetMap.h"
#include "platform/sheet/Workbook.h"
#include "startup/WindowSlots.h"

#include <cmath>

namespace environment {

namespace {

constexpr int KindNameLength = 50;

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
    window.Base().WriteRecalcInAllWPRRecords();
    return true;
}

} // namespace

bool StoreEnvironEntry(EnvironmentWindow& window, int sheetNumber, int row, int col)
{
    if (row < FirstNumberedRow || row > LastKindRow)
        return true;
    sheet::Sheet& page = window.EnvironmentBook().sheet(sheetNumber);
    bool stored = true;
    switch (sheetNumber) {
    case SupplySheet:
        if (col == 2)
            stored = SupplyKindEntry(window, page, row);
        break;
    case CurrencySheet:
        if (col == CurrencyCodeCol || col == CurrencyRateCol)
            stored = CurrencyEntry(window, page, row);
        break;
    case LabourSheet:
        if (col == RateNameCol || col == RateValueCol || col == UnitsPerHourCol || col == UnitNameCol ||
            col == RateCurrencyCol)
            stored = RateEntry(window, page, row);
        break;
    default: break;
    }
    if (stored)
        window.Base().NeedEnvirRefresh = true;
    return stored;
}

} // namespace environment
