// The supply-kind, currency and labour-rate pages written back into the
// estimate's tables and the slot's arrays.
#pragma once

#include <QString>

namespace sheet {
class Sheet;
}

namespace environment {

class EnvironmentWindow;

// Each writer shows its own message and returns false when it failed; the
// arrays then keep their values and the caller restores the cell.
bool WriteSupplyKindToTable(EnvironmentWindow& window, int kindNumber, const QString& description);
// `code` is trimmed in place; it must be empty or hold exactly three characters.
bool WriteCurrencyToTable(EnvironmentWindow& window, int currencyNumber, QString& code, double rate);

struct HoursRateEntry {
    int number = 0;
    QString description;
    QString currencyCode; // in and out: blank becomes the master currency
    double value = 0;
    double unitsPerHour = 0;
    QString unitName;
    double baseValue = 0;         // out
    bool keepMinuteLists = false; // the caller rebuilds the minute's rate list once for many rates
};
bool WriteHoursRateToTable(EnvironmentWindow& window, HoursRateEntry& rate);

// The labour-page rows first..last written through WriteHoursRateToTable;
// a failed row is reported alone and the others are written.
void WriteHoursRateRowsToTable(EnvironmentWindow& window, int firstRow, int lastRow);

// Up to three leading parts ending with "]" taken out (`anywhere`: a "]" in
// the first position counts too).
QString WithoutBracketPrefixes(QString description, bool anywhere);

// Makes `code` the estimate's master currency after the user's Yes: the option
// record, every currency rate divided by the new master's rate (the table in
// one transaction, the currency page and the arrays), MasterMoney. False, with
// nothing changed, when the code is unknown, its rate is 0, the user said no
// or a write failed. The bill's totals then carry the new code.
bool ChangeMasterCurrency(EnvironmentWindow& window, const QString& code);

// The total labels of column B of the bill (texts 4796, 4801, 6218, 4805
// followed by a currency and ")") rewritten with `masterMoney`, from row 3 down
// to five rows past the last main total.
void RelabelCurrencyTotals(sheet::Sheet& bill, const QString& masterMoney);

} // namespace environment
