// The totals of a colour-marker recap: the minute lines of tasks, or of a range of
// lines, added by supply kind, labour kind and user column, each task weighted by its
// share of the chosen position's quantity.
#pragma once

#include "startup/WindowSlots.h"

#include <QChar>
#include <QString>

#include <array>

namespace dao {
class Recordset;
}

namespace reports {

// The user columns of a minute: fields 36 to 95.
inline constexpr int RecapUserColumns = 60;

using RecapTable = std::array<double, startup::KindCount>;

// What the reading of a minute takes from the estimate.
struct RecapRates {
    RecapTable CurrencyRates{};         // by currency
    RecapTable HoursRateUnitsPerHour{}; // by labour kind
    RecapTable HoursRateBaseValues{};   // by labour kind
    std::array<bool, RecapUserColumns> UserColumnShown{};
};

// The lines to read: those of one marker letter (blank: every line) within a range.
struct RecapLineFilter {
    QChar Letter = QLatin1Char(' ');
    int FirstLine = 1;
    int LastLine = 0; // 0: to the minute's end
};

struct RecapTotals {
    RecapTable SupplyAmount{}; // net of discount
    RecapTable SupplyQuantity{};
    RecapTable SupplyWeighted{}; // quantity times the line's forced unit selling price
    RecapTable LabourTime{};
    RecapTable LabourCost{};
    std::array<double, RecapUserColumns> UserSum{};
    std::array<bool, RecapUserColumns> UserError{}; // a formula column gave its error value
    int UnpricedLines = 0;                          // lines at the no-price marker, left out of the supplies

    // Adds `task` weighted by `weight` (the count of unpriced lines as it is).
    void add(const RecapTotals& task, double weight);
};

// The totals of the lines of minute `key` on `lines` (the Minute table on its index on
// task and line) that pass `filter`; nothing when its first line is not found.
RecapTotals ReadRecapMinute(dao::Recordset& lines, const QString& key, const RecapLineFilter& filter,
                            const RecapRates& rates);

} // namespace reports
