// The values of the article form's amount formulas, worked out from its rate
// sheets as a spreadsheet program works them, so that the written file carries
// each formula with its result and reads right without a recalculation.
#pragma once

#include "platform/sheet/Value.h"

#include <QHash>
#include <QString>

#include <array>

namespace sheet {
class Sheet;
}

namespace groups {

class ExportAmounts {
public:
    ExportAmounts(const sheet::Sheet& labour, const sheet::Sheet& currencies);

    // (E*(1-F/100))*D*VLOOKUP(G,<currencies>!$A$4:$B$103,2,0)
    sheet::Value Supply(double price, double discount, double quantity, const QString& currency) const;
    // J*D*INDIRECT("'<labour>'!C"&L+4)
    sheet::Value Labour(double time, double quantity, double kind) const;
    // K*INDIRECT("'<labour>'!B"&L+4)+H, an empty H counting as 0
    sheet::Value LineTotal(const sheet::Value& labour, double kind, const sheet::Value& supply) const;

private:
    // The labour sheet's cell on row kind + 4 of `col`, as an operand.
    sheet::Value LabourRate(double kind, int col) const;

    const sheet::Sheet& labour_;
    std::array<sheet::Value, 2 * 100> rates_; // columns B and C of the kinds' rows
    QHash<QString, sheet::Value> currencies_; // upper-cased code -> rate, the first row of a code
};

// SUM over one column of a group's rows: the numbers added in row order, the first error kept.
class ExportColumnSum {
public:
    void Add(const sheet::Value& value);
    sheet::Value Take();

private:
    double sum_ = 0;
    sheet::CellError error_ = sheet::CellError::None;
};

} // namespace groups
