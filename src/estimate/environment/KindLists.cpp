/*
 * Loads the numbered supply kinds, currencies and labour rates of an estimate from its database
 * into the arrays of its slot. EachNumbered walks one table in index order and passes each usable
 * record to a lambda, which cleans the fields and stores them under the record's number. Each
 * table is read under its own error guard, so a failure in one does not stop the next.
 */
#include "estimate/environment/KindLists.h"

#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/SheetMap.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

namespace environment {

namespace {

// Calls `read` on each record of `table` numbered 1..99 by `index`.
template <typename F> void EachNumbered(EnvironmentWindow& window, const QString& table, const QString& index, F&& read)
{
    dao::ErrorNumberOf([&] {
        dao::Recordset records = window.EstimateDatabase().OpenRecordset(table, dao::dbOpenTable);
        records.setIndex(index);
        // The seek lands on the first key of 1 or more, and the walk then follows the index.
        for (records.Seek(u">=", {1}); !records.NoMatch() && !records.EOF_(); records.MoveNext()) {
            const int n = records(0).Value().toInt();
            // The number becomes an array index, so others are skipped. Entries without a record
            // keep what they held before.
            if (n >= 1 && n <= KindCount)
                read(std::size_t(n), records);
        }
        records.Close();
    });
}

} // namespace

void ReadKindLists(EnvironmentWindow& window)
{
    startup::EstimateSlotArrays& e = window.SlotArrays();
    const std::size_t s = window.Slot();
    // Index 0 is never read from the table, so its rate is set here.
    e.CurrencyRates[s][0] = 1;
    EachNumbered(window, QStringLiteral("SupplyKind"), QStringLiteral("SupplyKindIndex"),
                 [&](std::size_t n, dao::Recordset& r) {
                     e.SupplyKindNames[s][n] = r(u"SupplyKindDescription").Value().toString().trimmed().left(50);
                 });
    EachNumbered(window, QStringLiteral("CurrencyTable"), QStringLiteral("CurrencyIndex"),
                 [&](std::size_t n, dao::Recordset& r) {
                     // Cut first and trimmed last, so "us dollar" becomes "US" without the blank.
                     e.CurrencyCodes[s][n] = r(u"MoneyDescription").Value().toString().left(3).toUpper().trimmed();
                     e.CurrencyRates[s][n] = std::max(0.0, r(u"KMoneyVersusBasis").Value().toDouble());
                 });
    EachNumbered(window, QStringLiteral("HoursRates"), QStringLiteral("HoursRatesIndex"),
                 [&](std::size_t n, dao::Recordset& r) {
                     e.HoursRateNames[s][n] = r(u"HoursRatesDescription").Value().toString().trimmed();
                     const QString unit = r(u"HoursRatesUnit").Value().toString();
                     e.HoursRateUnitNames[s][n] = unit.isEmpty() ? startup::Text(3079) : unit;
                     const double length = r(u"UnitPerHour").Value().toDouble();
                     // Never 0, because the labour page divides hours by this value.
                     e.HoursRateUnitsPerHour[s][n] = length != 0 ? length : 1;
                     e.HoursRateValues[s][n] = r(u"HoursRatesValue").Value().toDouble();
                     e.HoursRateBaseValues[s][n] = r(u"HoursRatesInBasisDouble").Value().toDouble();
                     e.HoursRateCurrencies[s][n] = qint16(r(u"HoursRatesMoney").Value().toInt());
                 });
}

} // namespace environment
