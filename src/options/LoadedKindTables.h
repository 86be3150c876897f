// The hours rates, currencies and supply kinds of another estimate copied into
// an estimate: records 1 to 99 present in both files, into the target's file
// and the target slot's arrays.
#pragma once

#include <QString>

namespace dao {
class Database;
}

namespace options {

// The unit name of an hours rate from its units per hour: the second, minute,
// hour, day, week or month word, "???" for any other length. A unit that
// already is the week or month word is kept where the length allows it.
QString HoursRateUnitName(double unitsPerHour, const QString& unit);

// The code of a currency from its description: three characters in upper
// case, "EUR" for the euro sign, "FRF" for "FF" and "FFR".
QString CurrencyCodeOf(const QString& description);

// True when a unit was translated from the source's language, so that the
// sheets must be laid out again.
bool LoadHoursRates(const dao::Database& source, const dao::Database& target, int slot);
void LoadCurrencies(const dao::Database& source, const dao::Database& target, int slot);
void LoadSupplyKinds(const dao::Database& source, const dao::Database& target, int slot);

} // namespace options
