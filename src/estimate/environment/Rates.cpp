/*
 * Keeps the hourly rates of the labour kinds in step between the cells of the labour page, the
 * slot's arrays and the HoursRates table. Rates go from the page into the arrays, are turned into
 * base-currency rates there and reach the table through one shared writer. A change found on the
 * page also marks the prices wrong and the tasks for recalculation. The functions that work from
 * the arrays alone write nothing but base rates.
 */
#include "estimate/environment/Rates.h"

#include "estimate/calc/RecalcDrivers.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/SheetMap.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

#include <cmath>

namespace environment {

namespace {

using startup::Text;

// Page and arrays are compared at four decimals, so noise beyond them is no change: 12.34561 and
// 12.34564 both give 12.3456.
double Rounded4(double value)
{
    return startup::RoundToDecimals(value, 4);
}

// Writes the arrays' rate of kinds first..last into HoursRates where it differs; errors ignored.
void WriteChangedRates(EnvironmentWindow& window, bool baseOnly, int first = 1, int last = KindCount)
{
    const auto& e = window.SlotArrays();
    const std::size_t s = window.Slot();
    dao::ErrorNumberOf([&] {
        dao::Recordset rates = window.EstimateDatabase().OpenRecordset(QStringLiteral("HoursRates"), dao::dbOpenTable);
        rates.setIndex(QStringLiteral("HoursRatesIndex"));
        for (int i = first; i <= last; ++i) {
            rates.Seek(u"=", {i});
            if (rates.NoMatch())
                continue;
            const double value = e.HoursRateValues[s][std::size_t(i)];
            const double base = e.HoursRateBaseValues[s][std::size_t(i)];
            // The comparison is exact here. With `baseOnly` the row is written without comparing,
            // and its HoursRatesValue is left as stored.
            if (!baseOnly && rates(u"HoursRatesValue").Value().toDouble() == value &&
                rates(u"HoursRatesInBasisDouble").Value().toDouble() == base)
                continue;
            rates.Edit();
            if (!baseOnly)
                rates(u"HoursRatesValue").setValue(value);
            rates(u"HoursRatesInBasisDouble").setValue(base);
            rates.Update();
        }
        rates.Close();
    });
}

} // namespace

double HoursPerUnit(const QString& unitName)
{
    const QString name = unitName.trimmed();
    for (auto [entry, hours] :
         {std::pair{3079, 1.0}, {4671, 1.0 / 60}, {5918, 1.0 / 3600}, {3654, 7.0}, {5947, 35.0}, {4759, 154.0}})
        if (name.compare(Text(entry), Qt::CaseInsensitive) == 0)
            return hours;
    return 0;
}

double BaseRate(double value, double unitsPerHour, double currencyRate)
{
    if (unitsPerHour == 0)
        return 0;
    // A rate of 70 for a unit of 7 hours at currency rate 1.2 gives 70 / 7 * 1.2 = 12.
    const double base = value / unitsPerHour * currencyRate;
    return std::isfinite(base) ? base : 0;
}

bool CheckIfRatesChanged(EnvironmentWindow& window, bool checkAnyway)
{
    sheet::Workbook& book = window.EnvironWorkbook();
    if (book.sheetCount() < LabourSheet)
        return false;
    sheet::Sheet& page = book.sheet(LabourSheet);
    if (!checkAnyway) {
        bool formula = false;
        for (int r = FirstNumberedRow; r <= LastKindRow && !formula; ++r)
            formula = page.hasFormula(r, RateValueCol);
        if (!formula)
            return false;
    }
    auto& e = window.SlotArrays();
    const std::size_t s = window.Slot();
    int changes = 0;
    for (int r = FirstNumberedRow; r <= LastKindRow; ++r) {
        // Row 5 holds kind 1 and row 103 kind 99.
        const std::size_t i = std::size_t(r - 4);
        const bool same = Rounded4(page.number(r, RateValueCol)) == Rounded4(e.HoursRateValues[s][i]) &&
                          Rounded4(page.number(r, BaseRateCol)) == Rounded4(e.HoursRateBaseValues[s][i]);
        if (same && !checkAnyway)
            continue;
        if (!same)
            ++changes;
        // With `checkAnyway` unchanged rows get here too: their arrays and base cell are refreshed
        // but they do not count as changes.
        e.HoursRateValues[s][i] = page.number(r, RateValueCol);
        e.HoursRateBaseValues[s][i] = BaseRate(e.HoursRateValues[s][i], e.HoursRateUnitsPerHour[s][i],
                                               e.CurrencyRates[s][std::size_t(e.HoursRateCurrencies[s][i])]);
        page.setNumber(r, BaseRateCol, e.HoursRateBaseValues[s][i]);
    }
    // Without a counted change the table, the prices and the tasks stay untouched.
    if (changes == 0)
        return false;
    book.recalc();
    startup::SetGlobalPVIsWrong(window.Base(), true);
    calc::MarkAllTasksForRecalc(window.Base(), window.EstimateDatabase());
    WriteChangedRates(window, false);
    return true;
}

void StoreBaseRate(EnvironmentWindow& window, int kind)
{
    WriteChangedRates(window, true, kind, kind);
}

void RecalcHoursRatesInBasis(EnvironmentWindow& window)
{
    auto& e = window.SlotArrays();
    const std::size_t s = window.Slot();
    for (std::size_t i = 1; i <= std::size_t(KindCount); ++i) {
        const double value = e.HoursRateValues[s][i];
        const double length = e.HoursRateUnitsPerHour[s][i];
        const int currency = e.HoursRateCurrencies[s][i];
        // A kind with currency 0 is taken at rate 1.
        const double rate = currency != 0 ? e.CurrencyRates[s][std::size_t(currency)] : 1.0;
        const double base = value == 0 || length == 0 ? 0 : value / length * rate;
        // A zero value or length has already given 0 above, so the message is left for results
        // such as an overflow. That kind gets 0 and the loop goes on with the others.
        if (!std::isfinite(base)) {
            ui::MsgBox(Text(1123) + QLatin1Char(' ') + QString::number(i) + QLatin1Char(' ') + Text(3742),
                       ui::vbCritical, QString());
            e.HoursRateBaseValues[s][i] = 0;
            continue;
        }
        e.HoursRateBaseValues[s][i] = base;
    }
    WriteChangedRates(window, true);
}

} // namespace environment
