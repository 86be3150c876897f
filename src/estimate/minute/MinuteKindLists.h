// The supply kinds, currencies and labour rates of an estimate: read from their
// tables into the slot's arrays when the estimate loads, and their picker lists.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

namespace minute {

struct MinuteSheetState;

// The language in which an estimate was last saved: the time-unit words of its
// text 7005 ("/Heure/Minute/...", option "TheString_7005") and whether they
// differ from the program's. A missing option (or option table) is the
// program's language; an unreadable one another language with no words.
struct EstimateLanguage {
    QString TimeUnitWords;
    bool Differs = false;
};
EstimateLanguage ReadEstimateLanguage(const dao::Database& estimate);

// Reads the 99 records of SupplyKind, CurrencyTable and HoursRates (in that
// order) into the arrays of `slot` and fills the three picker lists. Currency
// codes are tidied in the table (upper case, FFR read as FRF, a repeated code
// cleared) and the base currency `masterMoney` is added in the first empty row
// when missing; rate descriptions lose up to two leading "[..]" tags, and the
// time units of an estimate saved in another language are rewritten in the
// program's. A table with fewer than 99 records ends with the database error (3021).
void LoadKindsCurrenciesAndRates(const dao::Database& estimate, int slot, const QString& masterMoney, bool nameFirst,
                                 const EstimateLanguage& language, MinuteSheetState& state);

// Fills SupplyList, CurrencyList and HoursList from the slot's arrays.
void FillKindLists(int slot, bool nameFirst, MinuteSheetState& state);

// The unit name of a labour rate whose time unit lasts `hours` hours, given the
// name it has so far (texts 5918, 4671, 3079, 3654, 5947, 4759; "???" beyond a month).
QString RateUnitName(double hours, const QString& current);

} // namespace minute
